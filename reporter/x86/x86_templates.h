// The instruction templates that drive the x86 decoder, one set per processor mode.
#ifndef REPORTER_X86_X86_TEMPLATES_H_
#define REPORTER_X86_X86_TEMPLATES_H_

#include <array>
#include <cstdint>
#include <string>

namespace zentralog {

// A template is the mnemonic padded to 8 characters (or followed by one space when longer),
// then the operands separated by ", ", written with the escape codes the decoder expands.
// An empty template means "no template": the decoder then shows the bytes in raw form.
struct X86TemplateTables {
  // How many opcode groups there are: "a" to "j", "k" (0x0F 0xBA), and in 64-bit code
  // "l" (0x0F 0x18) and "m" (0x66 0x0F 0x73).
  static constexpr int kGroupCount = 13;

  std::array<std::string, 256> oneByte;
  std::array<std::string, 256> twoByte;
  std::array<std::array<std::string, 8>, kGroupCount> groups;
  std::array<std::array<std::string, 8>, 4> operandGroups;
  // Per escape 0xD8..0xDF: 8 memory forms by the reg field, then the 64 register forms.
  std::array<std::array<std::string, 72>, 8> x87;

  // 64-bit mode only. Two-byte opcodes whose meaning depends on a mandatory prefix, and
  // the three-byte maps 0x0F 0x38 and 0x0F 0x3A; index 0 without prefix, then 0x66, 0xF3,
  // 0xF2. An empty entry falls back to the plain two-byte template.
  std::array<std::array<std::string, 4>, 256> prefixedTwoByte;
  std::array<std::array<std::string, 4>, 256> map0F38;
  std::array<std::array<std::string, 4>, 256> map0F3A;
  // Mnemonics chosen by the operand size (16, 32, 64 bits), named by "@z" and a digit.
  std::array<std::array<std::string, 3>, 6> sizedMnemonics;
};

// Layout of a two-byte opcode, used to find the length of opcodes that have no template
// (and of VEX and EVEX instructions, which share the opcode space).
struct X86OpcodeLayout {
  bool hasModRM = true;
  std::uint8_t immediateBytes = 0;
};
X86OpcodeLayout twoByteOpcodeLayout(std::uint8_t opcode);

// The templates of VEX-encoded instructions (AVX, AVX2, FMA, FMA4, F16C, BMI1, BMI2 and the
// mask-register operations), used in 64-bit code only. Their operands add these addressing
// methods to the common ones: B the register VEX.vvvv names, L the register in the high half
// of the immediate byte, K a mask register from the ModRM reg field, N a mask register or
// memory from the ModRM r/m field, and X a memory operand with a vector index (the option
// "o" makes that index an xmm register whatever VEX.L says). Vector types: x is an xmm or a
// ymm register by VEX.L, o always xmm, h half of x, u a quarter and e an eighth, g 8 bytes
// or a ymm; k a mask register.
struct X86VexTables {
  // Per map (0x0F, 0x0F 0x38, 0x0F 0x3A) and opcode: the forms by the implied prefix (none,
  // 0x66, 0xF3, 0xF2), then the same four with VEX.W set. An empty W1 form falls back to
  // the W0 form; an empty W0 form means the bytes show raw.
  std::array<std::array<std::array<std::string, 8>, 256>, 3> maps;
  // The opcode groups "@g" names while a VEX instruction is decoded, "a" to "e".
  std::array<std::array<std::string, 8>, 5> groups;
  // Named by "@k" and a digit: the register form (ModRM mod 3), then the memory form.
  std::array<std::array<std::string, 2>, 6> byModrm;
  // Named by "@l" and a digit: the form with VEX.L clear, then the one with VEX.L set.
  std::array<std::array<std::string, 2>, 1> byLength;
};
const X86VexTables& x86VexTemplates();

// The templates of 32-bit protected-mode code.
const X86TemplateTables& x86Templates32();

// The templates of 64-bit code: the 32-bit set with the REX prefixes, the 64-bit operand
// forms and the SSE generations and later opcodes that compilers emit for x86-64.
const X86TemplateTables& x86Templates64();

}  // namespace zentralog

#endif  // REPORTER_X86_X86_TEMPLATES_H_
