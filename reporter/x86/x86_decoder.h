// The table-driven x86 decoder: one instruction to text in Intel syntax, and its length.
#ifndef REPORTER_X86_X86_DECODER_H_
#define REPORTER_X86_X86_DECODER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zentralog {

struct X86TemplateTables;

enum class X86Mode { k32, k64 };

// What the decoder knows about the instruction it is decoding; handlers may read it.
struct TDecoderState {
  std::uint64_t start = 0;  // address of the instruction's first byte
  std::size_t consumed = 0;
  int operandSize = 4;
  int addressSize = 4;
  std::string segment;  // overriding segment register, empty when none
  int modrm = -1;       // -1 until read
  int sib = -1;
  bool sizeKeyword = true;
  int currentSize = 0;
  // 64-bit code only.
  std::uint8_t rex = 0;
  bool operandPrefix = false;     // 0x66 seen and not taken as a mandatory prefix
  std::uint8_t repeatPrefix = 0;  // 0xF2 or 0xF3 not taken as a mandatory prefix
  bool ripRelative = false;
  std::uint64_t ripField = 0;
  std::int32_t ripDisplacement = 0;
  // VEX-encoded instructions: the vector length bit and the register VEX.vvvv names.
  bool vex = false;
  bool vexLong = false;
  int vexRegister = 0;
};

// The text and the length of one decoded instruction.
struct TDisassembledInstruction {
  std::string text;
  std::size_t length = 0;
};

// Decodes x86 code from a byte buffer. Handlers, all optional, may replace the text of the
// operand they are given; the decoder never expands codes in replaced texts. The object
// keeps all decoding state, so one object serves one thread at a time; it makes no system
// calls and reads nothing but the bytes it is given.
class TDisAsm {
 public:
  // fieldAddress: the address of the field that holds the value in the instruction.
  using AddressHandler = void (*)(void* user, std::uint64_t fieldAddress, std::uint64_t value,
                                  std::string& text);
  using OffsetHandler = void (*)(void* user, const TDecoderState& state, int size,
                                 std::string& text);
  using ImmediateHandler = void (*)(void* user, std::uint64_t fieldAddress, int size,
                                    std::string& text, bool isSigned);

  explicit TDisAsm(X86Mode mode);

  // 32-bit absolute addresses and displacements (and RIP-relative targets).
  AddressHandler OnAddressName = nullptr;
  AddressHandler OnJumpTarget = nullptr;
  AddressHandler OnCallTarget = nullptr;
  OffsetHandler OnOffsetOperand = nullptr;
  ImmediateHandler OnImmediate = nullptr;
  void* UserValue = nullptr;

  // Decodes the instruction whose bytes start at code[0] and whose address is `address`.
  // An instruction that does not decode, or that needs more bytes than `code` holds, is
  // given in raw form ("DB      $.., $..  //") with the bytes read; the length is 0 only
  // for empty input.
  TDisassembledInstruction DisassembleOne(std::uint64_t address,
                                          std::span<const std::uint8_t> code);

  // The length DisassembleOne would give, found without building any text and without
  // calling the handlers; state() afterwards holds the same RIP-relative field.
  std::size_t LengthOfOne(std::span<const std::uint8_t> code);

  X86Mode mode() const { return mode_; }

  // The state the last DisassembleOne left: where its RIP-relative field was, and so on.
  const TDecoderState& state() const { return state_; }

 private:
  void begin(std::uint64_t address, std::span<const std::uint8_t> code, bool textless);
  int readByte();
  std::uint64_t readValue(int size);
  // Reads the next byte as the opcode that names the instruction (see lastOpcode_).
  int readOpcode();
  int modrm();
  int sib();
  void expand(std::string_view tpl, std::string& out);
  void expandTwoByte(std::string& out);
  void expandThreeByte(bool map3A, std::string& out);
  void expandEscape(char code, char arg, std::string& out);
  void expandSpecial(char which, std::string& out);
  void expandVex(char form, std::string& out);
  void expandEvexLength(std::string& out);
  // Raw form of an opcode of a VEX or EVEX map that has no template, with its full length.
  void expandMapFallback(int map, int opcode, std::string& out);
  void expandImmediateRegisterFirst(char type, std::string& out);
  const std::string* pickPrefixed(const std::array<std::string, 4>& forms);
  bool isBranch();
  void expandFallback(bool hasModRM, int immediateBytes, std::string& out);
  void chainPrefix(std::string& out);
  void operand(char method, char type, char option, std::string& out);
  void memoryOperand(int size, std::string& out);
  // Consume an operand's bytes only; the RIP-relative field is recorded all the same.
  void skipOperand(char method, char type);
  void skipMemoryOperand();
  void recordRipRelative(std::uint64_t field, std::uint64_t displacement);
  std::string addressText(std::uint64_t fieldAddress, std::uint64_t value);
  std::string registerName(int size, int number) const;
  int typeSize(char type) const;
  void resetOperandSize();
  std::string finish(std::string_view first);
  std::string rawForm() const;
  void completeMemoryOperand(int size, const std::string& text, std::string& out);
  // Appends a handler's text: as it is when the handler left it, else protected.
  static void appendOffered(const std::string& original, const std::string& text, std::string& out);

  X86Mode mode_;
  const X86TemplateTables* tables_;
  TDecoderState state_;
  std::span<const std::uint8_t> code_;
  bool truncated_ = false;
  bool textless_ = false;  // measuring a length: no text, no handler calls
  int prefixIndex_ = 0;    // last mandatory-prefix candidate: 0 none, 2 0xF3, 3 0xF2
  std::uint8_t lastOpcode_ = 0;
  bool twoByteOpcode_ = false;
  int vectorIndexSize_ = 0;  // while a memory operand has a vector index: its register size
};

// The length of the instruction at code[0] (at least 1 when code is not empty): the same
// boundaries the disassembly shows, found without building text.
std::size_t InstructionLength(std::span<const std::uint8_t> code, X86Mode mode = X86Mode::k64);

}  // namespace zentralog

#endif  // REPORTER_X86_X86_DECODER_H_
