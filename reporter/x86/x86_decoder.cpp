// Template expansion for one instruction: a first pass expands escape codes and operands
// from left to right, a second pass resolves what is only known at the end (raw form,
// size keywords, RIP-relative targets).
#include "x86_decoder.h"

#include "reporter/support/format_hex.h"
#include "x86_templates.h"

namespace zentralog {

namespace {

// No valid instruction is longer; a longer prefix run is shown raw.
constexpr std::size_t kMaxInstructionLength = 15;

// Without a REX prefix, register numbers 4 to 7 name the high bytes of the first four registers.
// With any REX prefix they name spl, bpl, sil and dil instead, as registerName chooses.
constexpr const char* kByteRegisters[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
constexpr const char* kRexByteRegisters[16] = {"al",   "cl",   "dl",   "bl",  "spl",  "bpl",
                                               "sil",  "dil",  "r8b",  "r9b", "r10b", "r11b",
                                               "r12b", "r13b", "r14b", "r15b"};
constexpr const char* kWordRegisters[16] = {"ax",   "cx",   "dx",   "bx",  "sp",   "bp",
                                            "si",   "di",   "r8w",  "r9w", "r10w", "r11w",
                                            "r12w", "r13w", "r14w", "r15w"};
constexpr const char* kDwordRegisters[16] = {"eax",  "ecx",  "edx",  "ebx", "esp",  "ebp",
                                             "esi",  "edi",  "r8d",  "r9d", "r10d", "r11d",
                                             "r12d", "r13d", "r14d", "r15d"};
constexpr const char* kQwordRegisters[16] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp",
                                             "rsi", "rdi", "r8",  "r9",  "r10", "r11",
                                             "r12", "r13", "r14", "r15"};
constexpr const char* kSegmentRegisters[6] = {"es", "cs", "ss", "ds", "fs", "gs"};
// The 16-bit base and index pairs, by ModRM rm field. Each string leaves the bracket open so
// memoryOperand can append a displacement and the closing bracket.
constexpr const char* kAddress16[8] = {"[bx+si", "[bx+di", "[bp+si", "[bp+di",
                                       "[si",    "[di",    "[bp",    "[bx"};

// Opcodes whose meaning depends on the ModRM byte in ways the tables cannot say.
constexpr const char* kMovHighLow = "movhlps #Vx , #Wx ";
// Each operand in a template is '#' plus method, type and option letters, four characters in all,
// so a trailing blank stands in for the option. expandSpecial picks one template of each pair by
// whether ModRM mod is 3.
constexpr const char* kMovLowPair = "movlps  #Vx , #Wq ";
constexpr const char* kMovLowHigh = "movlhps #Vx , #Wx ";
constexpr const char* kMovHighPair = "movhps  #Vx , #Wq ";

// Moves the top bit of a `size`-byte value up to bit 63 and shifts back, copying the sign
// downward. Example: 0xF0 with size 1 is shifted left by 56 and back to -16. Sizes of 8 and more
// are returned unchanged.
std::int64_t signExtend(std::uint64_t value, int size) {
  if (size >= 8) {
    return static_cast<std::int64_t>(value);
  }
  const int shift = 64 - 8 * size;
  return static_cast<std::int64_t>(value << shift) >> shift;
}

// The magnitude comes from unsigned negation, so the most negative value does not overflow.
// Example: -16 gives "-$" followed by the hex text of 16, and zero gets "+$".
std::string signedText(std::int64_t value, int digits) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return (value < 0 ? "-$" : "+$") + formatHex(magnitude, digits);
}

// The keyword that finish puts before a memory operand of this byte size. Other sizes, such as 0
// or the 6 of a far pointer, get none.
const char* sizeKeyword(int size) {
  switch (size) {
    case 1:
      return "byte ptr ";
    case 2:
      return "word ptr ";
    case 4:
      return "dword ptr ";
    case 8:
      return "qword ptr ";
    case 10:
      return "tbyte ptr ";
    case 16:
      return "xmmword ptr ";
    case 32:
      return "ymmword ptr ";
    default:
      return "";
  }
}

// An xmm register, or a ymm register for a 32-byte operand.
std::string vectorRegister(int size, int number) {
  return (size == 32 ? "ymm" : "xmm") + std::to_string(number);
}

// Only the low three bits count, so callers may pass a whole ModRM byte or its shifted reg field.
std::string maskRegister(int number) {
  return "k" + std::to_string(number & 7);
}

// Past the end of a template this reads a blank, the same as an omitted option letter, so a short
// template never reads out of range.
char charAt(std::string_view text, size_t index) {
  return index < text.size() ? text[index] : ' ';
}

}  // namespace

// The table set is fixed by the mode for the decoder's whole lifetime.
TDisAsm::TDisAsm(X86Mode mode)
    : mode_(mode), tables_(mode == X86Mode::k64 ? &x86Templates64() : &x86Templates32()) {}

// Runs the first pass into `first` with expand, starting from the one-byte table, then the second
// pass in finish. When a read ran past the buffer or the 15-byte limit, the consumed bytes are
// shown raw with an empty comment, and `length` is still the number of bytes read.
TDisassembledInstruction TDisAsm::DisassembleOne(std::uint64_t address,
                                                 std::span<const std::uint8_t> code) {
  if (code.empty()) {
    return {};
  }
  begin(address, code, /*textless=*/false);
  std::string first;
  const int opcode = readOpcode();
  expand(tables_->oneByte[opcode], first);

  TDisassembledInstruction result;
  result.length = state_.consumed;
  if (truncated_) {
    result.text = rawForm() + "  //";
    return result;
  }
  result.text = finish(first);
  // In 64-bit code, a repeat prefix that nothing consumed is written before the mnemonic;
  // pickPrefixed and pause clear the ones they use. 0xF3 becomes "rep", and 0xF2 becomes "bnd"
  // before a branch and "repne" otherwise. Raw "DB " text gets neither.
  if (mode_ == X86Mode::k64 && state_.repeatPrefix != 0 && result.text.compare(0, 3, "DB ") != 0) {
    result.text.insert(0, state_.repeatPrefix == 0xF3 ? "rep " : isBranch() ? "bnd " : "repne ");
  }
  // Templates end operands with blanks, and this trims them. Text made only of blanks becomes
  // empty, since npos plus one is zero.
  result.text.erase(result.text.find_last_not_of(' ') + 1);
  return result;
}

// Walks the same templates without text to count bytes. A truncated instruction gives the number
// of bytes available rather than an error. The address is 0 because no target is computed in
// textless mode.
std::size_t TDisAsm::LengthOfOne(std::span<const std::uint8_t> code) {
  if (code.empty()) {
    return 0;
  }
  begin(0, code, /*textless=*/true);
  std::string unused;  // stays empty: textless expansion appends nothing
  const int opcode = readOpcode();
  expand(tables_->oneByte[opcode], unused);
  return state_.consumed;
}

// Resets every per-instruction field. lastOpcode_ is left alone because readOpcode sets it before
// anything reads it.
void TDisAsm::begin(std::uint64_t address, std::span<const std::uint8_t> code, bool textless) {
  state_ = TDecoderState();
  state_.start = address;
  state_.addressSize = mode_ == X86Mode::k64 ? 8 : 4;
  code_ = code;
  truncated_ = false;
  textless_ = textless;
  prefixIndex_ = 0;
  twoByteOpcode_ = false;
  vectorIndexSize_ = 0;
}

// Reads stop at the smaller of the buffer size and 15. A read past that sets truncated_ and yields
// 0 without advancing, so decoding runs on over zeros and DisassembleOne then shows the bytes raw.
int TDisAsm::readByte() {
  const std::size_t limit =
      code_.size() < kMaxInstructionLength ? code_.size() : kMaxInstructionLength;
  if (state_.consumed >= limit) {
    truncated_ = true;
    return 0;
  }
  return code_[state_.consumed++];
}

// Little-endian: byte n goes to bits 8n, and size 0 reads nothing. Example: bytes 34 12 with size
// 2 give 0x1234.
std::uint64_t TDisAsm::readValue(int size) {
  std::uint64_t value = 0;
  for (int n = 0; n < size; ++n) {
    value |= static_cast<std::uint64_t>(readByte()) << (8 * n);
  }
  return value;
}

// Keeps the opcode byte for 'Z' operands, whose register is in its low three bits, and for
// isBranch.
int TDisAsm::readOpcode() {
  const int opcode = readByte();
  lastOpcode_ = static_cast<std::uint8_t>(opcode);
  return opcode;
}

// The ModRM byte is read on first use and cached, so all operands of one instruction share it; a
// negative value means it has not been read yet.
int TDisAsm::modrm() {
  if (state_.modrm < 0) {
    state_.modrm = readByte();
  }
  return state_.modrm;
}

int TDisAsm::sib() {
  if (state_.sib < 0) {
    state_.sib = readByte();
  }
  return state_.sib;
}

// Decides whether a 0xF2 prefix is shown as bnd. It matches two-byte opcodes 0x80 to 0x8F, and
// one-byte short conditional jumps, ret 0xC2 and 0xC3, call 0xE8, jmp 0xE9 and 0xEB, and 0xFF with
// reg field 2 or 4. Without a ModRM byte, reg is -1 and 0xFF does not match.
bool TDisAsm::isBranch() {
  if (twoByteOpcode_) {
    return lastOpcode_ >= 0x80 && lastOpcode_ <= 0x8F;
  }
  const int reg = state_.modrm >= 0 ? (state_.modrm >> 3) & 7 : -1;
  return (lastOpcode_ >= 0x70 && lastOpcode_ <= 0x7F) || lastOpcode_ == 0xC2 ||
         lastOpcode_ == 0xC3 || lastOpcode_ == 0xE8 || lastOpcode_ == 0xE9 || lastOpcode_ == 0xEB ||
         (lastOpcode_ == 0xFF && (reg == 2 || reg == 4));
}

// The first pass. '#' and three letters is an operand, '@' and two letters is an escape, '%' and
// one letter is a code left for finish, and anything else is literal text. In textless mode
// operands and escapes still run so their bytes are consumed, but nothing is appended.
void TDisAsm::expand(std::string_view tpl, std::string& out) {
  size_t i = 0;
  while (i < tpl.size()) {
    const char c = tpl[i];
    if (c == '#') {
      operand(charAt(tpl, i + 1), charAt(tpl, i + 2), charAt(tpl, i + 3), out);
      i += 4;
    } else if (c == '@') {
      expandEscape(charAt(tpl, i + 1), charAt(tpl, i + 2), out);
      i += 3;
    } else if (c == '%') {
      if (!textless_) {
        out.append(tpl.substr(i, 2));
      }
      i += 2;
    } else {
      if (!textless_) {
        out += c;
      }
      ++i;
    }
  }
}

void TDisAsm::expandEscape(char code, char arg, std::string& out) {
  switch (code) {
    case 'c':
      if (arg == '2') {
        expandTwoByte(out);
      } else if (arg == '3' || arg == '4') {
        expandThreeByte(arg == '4', out);
      } else {
        // An x87 escape: arg 'a' to 'h' picks one of eight tables. A memory form (ModRM below
        // 0xC0) is chosen by the reg field, a register form by the entries from 8 on. Example:
        // ModRM 0xD9 takes entry 8 + 0x19 = 33.
        const int m = modrm();
        const auto& escape = tables_->x87[(arg - 'a') & 7];
        expand(m < 0xC0 ? escape[(m >> 3) & 7] : escape[8 + m - 0xC0], out);
      }
      break;
    case 'e':
      if (textless_) {
        break;
      }
      // Builds a register name from the letters that follow: "@eax" gives "eax" for operand size
      // 4, "rax" for 8 and "ax" for 2.
      if (state_.operandSize == 4) {
        out += 'e';
      } else if (state_.operandSize == 8) {
        out += 'r';
      }
      out += arg;
      break;
    case 'g':
      if (state_.vex) {
        const auto& groups = x86VexTemplates().groups;
        expand(groups[static_cast<std::size_t>(arg - 'a') % groups.size()][(modrm() >> 3) & 7],
               out);
      } else {
        expand(tables_->groups[(arg - 'a') % X86TemplateTables::kGroupCount][(modrm() >> 3) & 7],
               out);
      }
      break;
    case 'k': {
      const auto& choices = x86VexTemplates().byModrm;
      expand(choices[static_cast<std::size_t>(arg - '0') % choices.size()]
                    [(modrm() >> 6) == 3 ? 0 : 1],
             out);
      break;
    }
    case 'l': {
      const auto& choices = x86VexTemplates().byLength;
      expand(choices[static_cast<std::size_t>(arg - '0') % choices.size()][state_.vexLong ? 1 : 0],
             out);
      break;
    }
    case 'a':
      expandImmediateRegisterFirst(arg, out);
      break;
    case 'h':
      expand(tables_->operandGroups[(arg - '1') & 3][(modrm() >> 3) & 7], out);
      break;
    case 'o': {
      if (textless_) {
        break;
      }
      // Suffix by operand size 16, 32, 64 bits for the widths 2, 4 and 8.
      static constexpr const char* kSuffixes[3][3] = {
          {"b", "w", "d"}, {"w", "d", "q"}, {"d", "q", "q"}};
      // Example: arg '4' with operand size 8 takes row 1, column 2, which is "q".
      const int row = arg == '2' ? 0 : arg == '4' ? 1 : 2;
      const int column = state_.operandSize == 2 ? 0 : state_.operandSize == 4 ? 1 : 2;
      out += kSuffixes[row][column];
      break;
    }
    case 'p':
      // A segment override: arg 'f' gives "fs". It is recorded, and decoding goes on with the next
      // byte as the opcode.
      state_.segment = std::string(1, arg) + "s";
      chainPrefix(out);
      break;
    case 's':
      // The address-size prefix halves the address width: 64-bit code then addresses with 32 bits,
      // and 32-bit code with 16.
      if (arg == 'a') {
        state_.addressSize = mode_ == X86Mode::k64 ? 4 : 2;
      } else {
        state_.operandPrefix = true;
      }
      chainPrefix(out);
      break;
    case 'm':
      // Forces the keyword where the operands alone would not show the size; a later register
      // operand can still clear it.
      state_.sizeKeyword = true;
      break;
    case 'x': {
      // A REX prefix whose low nibble is the hex digit in arg; '8' gives 0x48, whose W bit makes
      // the operand size 8. The next opcode is read here directly rather than through chainPrefix,
      // so this REX stays in force.
      const int low = arg <= '9' ? arg - '0' : arg - 'a' + 10;
      state_.rex = static_cast<std::uint8_t>(0x40 | low);
      resetOperandSize();
      const int opcode = readOpcode();
      expand(tables_->oneByte[opcode], out);
      break;
    }
    case 'r':
      if (arg == 'l') {
        if (!textless_) {
          out += "lock ";
        }
      } else {
        // prefixIndex_ is the column of the prefixed forms that pickPrefixed tries first: 2 for
        // 0xF3 and 3 for 0xF2.
        state_.repeatPrefix = arg == 'n' ? 0xF2 : 0xF3;
        prefixIndex_ = arg == 'n' ? 3 : 2;
      }
      chainPrefix(out);
      break;
    case 'v':
      expandVex(arg, out);
      break;
    case 'z': {
      const int column = state_.operandSize == 2 ? 0 : state_.operandSize == 4 ? 1 : 2;
      expand(tables_->sizedMnemonics[(arg - '0') % tables_->sizedMnemonics.size()][column], out);
      break;
    }
    case 'u':
      expandSpecial(arg, out);
      break;
    default:
      break;
  }
}

// Goes on after a legacy prefix with the next byte as a fresh opcode. Recursion through expand
// handles any run of prefixes, up to the 15-byte limit.
void TDisAsm::chainPrefix(std::string& out) {
  // A REX prefix counts only directly before the opcode.
  state_.rex = 0;
  resetOperandSize();
  const int opcode = readOpcode();
  expand(tables_->oneByte[opcode], out);
}

// REX.W in 64-bit code gives 8 and overrides 0x66. Otherwise 0x66 gives 2, and no prefix gives 4.
void TDisAsm::resetOperandSize() {
  if (mode_ == X86Mode::k64 && (state_.rex & 0x08) != 0) {
    state_.operandSize = 8;
  } else {
    state_.operandSize = state_.operandPrefix ? 2 : 4;
  }
}

// Forms are indexed by prefix: none, 0x66, 0xF3, 0xF2. A repeat prefix's form wins over the 0x66
// form, which wins over the plain one. A prefix that selects a form is cleared, so it is not
// printed as "rep" and 0x66 no longer narrows the operand size. Null when no form applies.
const std::string* TDisAsm::pickPrefixed(const std::array<std::string, 4>& forms) {
  if (prefixIndex_ != 0 && !forms[prefixIndex_].empty()) {
    const std::string* chosen = &forms[prefixIndex_];
    state_.repeatPrefix = 0;
    prefixIndex_ = 0;
    return chosen;
  }
  if (state_.operandPrefix && !forms[1].empty()) {
    state_.operandPrefix = false;
    resetOperandSize();
    return &forms[1];
  }
  return forms[0].empty() ? nullptr : &forms[0];
}

// 32-bit tables have no prefixed two-byte forms. In 64-bit code a prefixed form is tried first,
// then the plain one, and an opcode with neither is only measured and shown raw.
void TDisAsm::expandTwoByte(std::string& out) {
  twoByteOpcode_ = true;
  const int opcode = readOpcode();
  if (mode_ == X86Mode::k32) {
    expand(tables_->twoByte[opcode], out);
    return;
  }
  const std::string* tpl = pickPrefixed(tables_->prefixedTwoByte[opcode]);
  if (tpl == nullptr && !tables_->twoByte[opcode].empty()) {
    tpl = &tables_->twoByte[opcode];
  }
  if (tpl == nullptr) {
    const X86OpcodeLayout layout = twoByteOpcodeLayout(static_cast<std::uint8_t>(opcode));
    expandFallback(layout.hasModRM, layout.immediateBytes, out);
    return;
  }
  expand(*tpl, out);
}

void TDisAsm::expandThreeByte(bool map3A, std::string& out) {
  const int opcode = readOpcode();
  const std::string* tpl = pickPrefixed((map3A ? tables_->map0F3A : tables_->map0F38)[opcode]);
  if (tpl == nullptr) {
    // The fallback assumes a ModRM byte, with no immediate for 0F38 and one immediate byte for
    // 0F3A.
    expandFallback(true, map3A ? 1 : 0, out);
    return;
  }
  expand(*tpl, out);
}

void TDisAsm::expandVex(char form, std::string& out) {
  if (form == '2') {
    expandEvexLength(out);
    return;
  }
  // The prefix's bits: R, X and B inverted (three-byte form only), the opcode map, W, the
  // register VEX.vvvv (inverted), L and the implied prefix (none, 0x66, 0xF3, 0xF2).
  int map = 1;
  std::uint8_t rex = 0x40;
  int last = 0;
  // Form '5' is the two-byte prefix: its single byte holds R inverted in bit 7, and the map stays
  // 1. Otherwise the first byte's top three bits are R, X and B inverted; the complement and shift
  // move them to REX bits 2 to 0. W is bit 7 of the second byte.
  if (form == '5') {
    last = readByte();
    rex |= (last & 0x80) != 0 ? 0 : 0x04;
  } else {
    const int first = readByte();
    rex |= static_cast<std::uint8_t>((~first >> 5) & 0x07);
    map = first & 0x1F;
    last = readByte();
    rex |= (last & 0x80) != 0 ? 0x08 : 0;
  }
  state_.rex = rex;
  state_.vex = true;
  // Example: a last byte of 0x78 has W 0, vvvv 1111 inverted to register 0, L 0 and no implied
  // prefix.
  state_.vexLong = (last & 0x04) != 0;
  state_.vexRegister = (~last >> 3) & 0x0F;
  resetOperandSize();
  const int prefix = last & 0x03;
  const int opcode = readOpcode();
  if (map >= 1 && map <= 3) {
    const auto& forms = x86VexTemplates().maps[static_cast<std::size_t>(map - 1)][opcode];
    // Each opcode has eight forms: the implied prefix, plus 4 when W is set. An empty W form falls
    // back to the form without W. Maps outside 1 to 3, and empty forms, are only measured by
    // expandMapFallback.
    const std::string& wide = forms[static_cast<std::size_t>(prefix + ((rex & 0x08) != 0 ? 4 : 0))];
    const std::string& tpl = wide.empty() ? forms[static_cast<std::size_t>(prefix)] : wide;
    if (!tpl.empty()) {
      expand(tpl, out);
      return;
    }
  }
  expandMapFallback(map, opcode, out);
}

void TDisAsm::expandEvexLength(std::string& out) {
  // Only the length of EVEX instructions is decoded; they are shown raw.
  const int map = readByte() & 0x07;
  readByte();
  readByte();
  expandMapFallback(map, readOpcode(), out);
}

void TDisAsm::expandMapFallback(int map, int opcode, std::string& out) {
  // Map 1 lengths come from the two-byte layout table. Other maps assume a ModRM byte, with an
  // immediate byte only in map 3.
  if (map == 1) {
    const X86OpcodeLayout layout = twoByteOpcodeLayout(static_cast<std::uint8_t>(opcode));
    expandFallback(layout.hasModRM, layout.immediateBytes, out);
  } else {
    expandFallback(true, map == 3 ? 1 : 0, out);
  }
}

void TDisAsm::expandImmediateRegisterFirst(char type, std::string& out) {
  // The r/m operand's bytes come before the immediate byte that names the other register,
  // so the r/m operand is decoded first and written second.
  std::string memory;
  operand('W', type, ' ', memory);
  // The size keyword follows the written order, in which the r/m operand comes last.
  const bool sizeKeyword = state_.sizeKeyword;
  std::string immediate;
  // Type 'x' sizes the register by VEX.L; other types use 'o', which always gives an xmm register.
  operand('L', type == 'x' ? 'x' : 'o', ' ', immediate);
  // The 'L' operand clears the flag, so restoring it keeps the keyword that the memory operand
  // set.
  state_.sizeKeyword = sizeKeyword;
  if (!textless_) {
    out += immediate + ", " + memory;
  }
}

// Appends the "%c" code, which makes finish replace the text with the raw bytes. It then consumes
// ModRM, any memory-operand bytes and the immediate so the length comes out right.
void TDisAsm::expandFallback(bool hasModRM, int immediateBytes, std::string& out) {
  if (!textless_) {
    out += "%c";
  }
  if (hasModRM && (modrm() >> 6) != 3) {
    skipMemoryOperand();
  }
  readValue(immediateBytes);
}

void TDisAsm::expandSpecial(char which, std::string& out) {
  std::string scratch;  // the fixed texts below go here while measuring a length
  // In textless mode the fixed texts go to scratch, which is thrown away. expand is still given
  // `out`, because it appends nothing in that mode.
  std::string& text = textless_ ? scratch : out;
  switch (which) {
    case '0':  // 0x90: nop, pause, or an exchange with r8 or ax
      // REX.B turns 0x90 into an exchange with r8. F3 90 clears the repeat prefix so no "rep" is
      // added in front of pause.
      if ((state_.rex & 0x01) != 0) {
        expand("xchg    @eax, #Zv ", out);
      } else if (state_.repeatPrefix == 0xF3) {
        state_.repeatPrefix = 0;
        text += "pause";
      } else if (state_.operandPrefix) {
        text += "xchg    ax, ax";
      } else {
        text += "nop";
      }
      break;
    case '1': {  // 0xF3 0x0F 0x1E: the indirect-branch markers, else a hint nop
      // The byte after the opcode is only peeked. 0xFA or 0xFB is then taken as the ModRM byte;
      // any other byte is left for the nop's own operand to read.
      const int m = state_.consumed < code_.size() ? code_[state_.consumed] : 0;
      if (m == 0xFA || m == 0xFB) {
        modrm();
        text += m == 0xFA ? "endbr64" : "endbr32";
      } else {
        expand("nop     #Ev ", out);
      }
      break;
    }
    case '2':
      expand((modrm() >> 6) == 3 ? kMovHighLow : kMovLowPair, out);
      break;
    case '3':
      expand((modrm() >> 6) == 3 ? kMovLowHigh : kMovHighPair, out);
      break;
    case '4':  // 0xC6: mov, or the end of a transaction
      // ModRM 0xF8 is mod 3, reg 7, rm 0.
      expand(modrm() == 0xF8 ? "xabort  #Ib " : "mov     #Eb , #Ib ", out);
      break;
    case '5':  // 0xC7: mov, or the start of a transaction
      expand(modrm() == 0xF8 ? "xbegin  #Jzj" : "mov     #Ev , #Iz ", out);
      break;
    default:
      break;
  }
}

// Operand byte size by template type letter. 'v', 'z', 'c', 'a', 'p' and 'r' follow the operand
// size; 'x', 'h', 'u', 'e' and 'g' follow VEX.L; 'y' follows REX.W. Unknown letters, the blank
// among them, give 0. Example: 'p' with operand size 4 gives 6, an offset plus a 2-byte selector.
int TDisAsm::typeSize(char type) const {
  const int operandSize = state_.operandSize;
  switch (type) {
    case 'b':
      return 1;
    case 'w':
      return 2;
    case 'd':
      return 4;
    case 'q':
      return 8;
    case 'v':
      return operandSize;
    case 'c':
      return operandSize == 2 ? 1 : 2;
    case 'a':
      return operandSize == 2 ? 4 : 8;
    case 'p':
      return operandSize + 2;
    case 's':
      return 6;
    case 't':
      return 10;
    case 'z':
      return operandSize == 2 ? 2 : 4;
    case 'r':
      return mode_ == X86Mode::k64 ? (operandSize == 2 ? 2 : 8) : operandSize;
    case 'x':
      return state_.vexLong ? 32 : 16;
    case 'o':
      return 16;
    case 'h':
      return state_.vexLong ? 16 : 8;
    case 'u':
      return state_.vexLong ? 8 : 4;
    case 'e':
      return state_.vexLong ? 4 : 2;
    case 'g':
      return state_.vexLong ? 32 : 8;
    case 'y':
      return (state_.rex & 0x08) != 0 ? 8 : 4;
    default:
      return 0;
  }
}

// Sizes other than 1, 2, 4 and 8, such as 0 or 16, use the operand size. 32-bit code ignores the
// REX bits and names 8-byte registers with dword names. Any nonzero REX, including the 0x40 that
// expandVex always sets, selects the spl-style byte names.
std::string TDisAsm::registerName(int size, int number) const {
  const int n = mode_ == X86Mode::k64 ? number & 15 : number & 7;
  if (size != 1 && size != 2 && size != 4 && size != 8) {
    size = state_.operandSize;
  }
  switch (size) {
    case 1:
      return state_.rex != 0 ? kRexByteRegisters[n] : kByteRegisters[n & 7];
    case 2:
      return kWordRegisters[n];
    case 8:
      return mode_ == X86Mode::k64 ? kQwordRegisters[n] : kDwordRegisters[n];
    default:
      return kDwordRegisters[n];
  }
}

// Writes one operand from the ModRM, SIB and following bytes. The instruction-wide sizeKeyword
// flag is set by memory operands of sizes other than 4 and 0, and cleared by register operands and
// blank types. finish shows the keyword only if the flag is still set at the end.
void TDisAsm::operand(char method, char type, char option, std::string& out) {
  if (textless_) {
    skipOperand(method, type);
    return;
  }
  const int size = typeSize(type);
  state_.currentSize = size;
  if (type == ' ') {
    state_.sizeKeyword = false;
  }
  const int rexR = (state_.rex & 0x04) != 0 ? 8 : 0;
  const int rexB = (state_.rex & 0x01) != 0 ? 8 : 0;
  switch (method) {
    case 'E':
    case 'M':
    case 'R': {
      const int m = modrm();
      if ((m >> 6) == 3) {
        out += registerName(size, (m & 7) | rexB);
      } else {
        memoryOperand(size, out);
      }
      break;
    }
    case 'G':
      out += registerName(size, ((modrm() >> 3) & 7) | rexR);
      state_.sizeKeyword = false;
      break;
    case 'Z':
      out += registerName(size, (lastOpcode_ & 7) | rexB);
      state_.sizeKeyword = false;
      break;
    case 'S': {
      const int reg = (modrm() >> 3) & 7;
      // Reg values 6 and 7 name no segment register, so nothing is written.
      if (reg < 6) {
        out += kSegmentRegisters[reg];
      }
      break;
    }
    case 'C':
    case 'D':
    case 'T':
      // The method letter followed by the register number; reg 3 with REX.R gives "C11".
      out += method;
      out += std::to_string(((modrm() >> 3) & 7) | rexR);
      state_.sizeKeyword = false;
      break;
    case 'P':
      out += "MM" + std::to_string((modrm() >> 3) & 7);
      state_.sizeKeyword = false;
      break;
    case 'Q':
    case 'W': {
      const int m = modrm();
      if ((m >> 6) != 3) {
        memoryOperand(size, out);
      } else if (method == 'Q') {
        out += "MM" + std::to_string(m & 7);
        state_.sizeKeyword = false;
      } else {
        out += vectorRegister(size, (m & 7) | rexB);
        state_.sizeKeyword = false;
      }
      break;
    }
    case 'V':
      out += vectorRegister(size, ((modrm() >> 3) & 7) | rexR);
      state_.sizeKeyword = false;
      break;
    case 'B':
      if (type == 'k') {
        out += maskRegister(state_.vexRegister);
      } else if (type == 'y') {
        out += registerName(size, state_.vexRegister);
      } else {
        out += vectorRegister(size, state_.vexRegister);
      }
      state_.sizeKeyword = false;
      break;
    case 'L':
      // The register number is the upper four bits of an immediate byte: 0x50 gives xmm5, or ymm5
      // for a 32-byte size.
      out += vectorRegister(size, static_cast<int>(readValue(1) >> 4));
      state_.sizeKeyword = false;
      break;
    case 'K':
      out += maskRegister(modrm() >> 3);
      state_.sizeKeyword = false;
      break;
    case 'N': {
      const int m = modrm();
      if ((m >> 6) != 3) {
        memoryOperand(size, out);
      } else {
        out += maskRegister(m);
        state_.sizeKeyword = false;
      }
      break;
    }
    case 'X':
      // Makes memoryOperand write the SIB index as a vector register: 16 bytes for option 'o',
      // otherwise sized by VEX.L.
      vectorIndexSize_ = option == 'o' ? 16 : typeSize('x');
      memoryOperand(size, out);
      vectorIndexSize_ = 0;
      break;
    case 'I':
    case 'H': {
      // `field` is the address of the immediate's bytes and is passed to the handler. 'H'
      // immediates are sign-extended and shown with a sign.
      const std::uint64_t field = state_.start + state_.consumed;
      const std::uint64_t value = readValue(size);
      const bool isSigned = method == 'H';
      std::string text = isSigned ? signedText(signExtend(value, size), 2 * size)
                                  : "$" + formatHex(value, 2 * size);
      const std::string original = text;
      if (OnImmediate != nullptr) {
        OnImmediate(UserValue, field, size, text, isSigned);
      }
      appendOffered(original, text, out);
      break;
    }
    case 'J': {
      const std::uint64_t field = state_.start + state_.consumed;
      const std::int64_t displacement = signExtend(readValue(size), size);
      // The target counts from the address after the displacement. Example: a 2-byte jump with
      // displacement 5 at 0x1000 consumes 2 bytes, so the target is 0x1007. In 32-bit code the
      // target wraps at 32 bits.
      std::uint64_t target =
          state_.start + state_.consumed + static_cast<std::uint64_t>(displacement);
      if (mode_ == X86Mode::k32) {
        target &= 0xFFFFFFFF;
      }
      std::string text = signedText(displacement, 2 * size);
      const AddressHandler handler = option == 'c' ? OnCallTarget : OnJumpTarget;
      const std::string original = text;
      if (handler != nullptr) {
        handler(UserValue, field, target, text);
      }
      appendOffered(original, text, out);
      break;
    }
    case 'O': {
      std::string text = "%s";
      // The size is stored as one raw char after "%s", for finish to read back as the keyword's
      // size.
      text += static_cast<char>(size);
      if (!state_.segment.empty()) {
        text += state_.segment + ":";
      }
      const std::uint64_t field = state_.start + state_.consumed;
      if (state_.addressSize == 2) {
        text += "[$" + formatHex(readValue(2), 4) + "]";
      } else {
        text += "[" + addressText(field, readValue(state_.addressSize)) + "]";
      }
      completeMemoryOperand(size, text, out);
      break;
    }
    case 'A':
      if (type != 'p') {
        out += "???";
        break;
      }
      if (!state_.segment.empty()) {
        out += state_.segment + ":";
      }
      if (state_.operandSize == 2) {
        out += "$" + formatHex(readValue(2), 4);
      } else {
        const std::uint64_t field = state_.start + state_.consumed;
        out += addressText(field, readValue(4));
      }
      readValue(2);  // the selector is consumed, not shown
      break;
    default:  // 'F': the flags register is implied
      break;
  }
}

// Writes "%s" and the size char, an optional segment, then the base, index, scale and displacement
// in brackets. The bytes are read in encoding order: SIB first, then the displacement.
void TDisAsm::memoryOperand(int size, std::string& out) {
  std::string text = "%s";
  text += static_cast<char>(size);
  if (!state_.segment.empty()) {
    text += state_.segment + ":";
  }
  const int m = modrm();
  const int mod = m >> 6;
  const int rm = m & 7;
  const int rexB = (state_.rex & 0x01) != 0 ? 8 : 0;
  const int rexX = (state_.rex & 0x02) != 0 ? 8 : 0;
  const int addressRegisterSize = state_.addressSize == 8 ? 8 : 4;
  bool closed = false;
  if (state_.addressSize == 2) {
    if (mod == 0 && rm == 6) {
      text += "[$" + formatHex(readValue(2), 4) + "]";
      closed = true;
    } else {
      text += kAddress16[rm];
    }
  } else if (rm == 4) {
    const int s = sib();
    const int index = ((s >> 3) & 7) | rexX;
    // SIB base 5 with mod 0 means there is no base, only a 32-bit displacement, which is
    // sign-extended in 64-bit code.
    if ((s & 7) == 5 && mod == 0) {
      const std::uint64_t field = state_.start + state_.consumed;
      const std::uint64_t value = readValue(4);
      text += "[" + addressText(field, mode_ == X86Mode::k64
                                           ? static_cast<std::uint64_t>(signExtend(value, 4))
                                           : value);
    } else {
      text += "[" + registerName(addressRegisterSize, (s & 7) | rexB);
    }
    // A vector index has no "no index" encoding: index 4 is xmm4 or ymm4.
    if (vectorIndexSize_ != 0 || index != 4) {
      // Index 4 without REX.X means no index, but with REX.X it is r12 and is written. The scale
      // is the SIB's top two bits.
      text += "+" + (vectorIndexSize_ != 0 ? vectorRegister(vectorIndexSize_, index)
                                           : registerName(addressRegisterSize, index));
      static constexpr const char* kScales[4] = {"", "*2", "*4", "*8"};
      text += kScales[s >> 6];
    }
  } else if (rm == 5 && mod == 0) {
    const std::uint64_t field = state_.start + state_.consumed;
    const std::uint64_t value = readValue(4);
    if (mode_ == X86Mode::k64) {
      // The target is known only when the whole instruction is: resolved at the end.
      recordRipRelative(field, value);
      text += "[%r]";
    } else {
      // In 32-bit code, mod 0 with rm 5 is an absolute 32-bit address, which the handler may name.
      text += "[" + addressText(field, value) + "]";
    }
    closed = true;
  } else {
    text += "[" + registerName(addressRegisterSize, rm | rexB);
  }
  if (!closed) {
    // mod 1 adds a signed byte, and mod 2 a 16- or 32-bit displacement. In 64-bit code a negative
    // 32-bit displacement is shown signed; any other goes through addressText so the handler may
    // name it.
    if (mod == 1) {
      text += signedText(signExtend(readValue(1), 1), 2);
    } else if (mod == 2) {
      const std::uint64_t field = state_.start + state_.consumed;
      if (state_.addressSize == 2) {
        text += "+$" + formatHex(readValue(2), 4);
      } else {
        const std::uint64_t value = readValue(4);
        const std::int64_t displacement = signExtend(value, 4);
        if (mode_ == X86Mode::k64 && displacement < 0) {
          text += signedText(displacement, 4);
        } else {
          text += "+" + addressText(field, value);
        }
      }
    }
    text += "]";
  }
  completeMemoryOperand(size, text, out);
}

// Consumes the same bytes as operand does for each method, without writing text. The two must stay
// in step, or LengthOfOne and DisassembleOne count different lengths.
void TDisAsm::skipOperand(char method, char type) {
  switch (method) {
    case 'E':
    case 'M':
    case 'R':
    case 'Q':
    case 'W':
    case 'N':
    case 'X':
      if ((modrm() >> 6) != 3) {
        skipMemoryOperand();
      }
      break;
    case 'G':
    case 'S':
    case 'C':
    case 'D':
    case 'T':
    case 'P':
    case 'V':
    case 'K':
      modrm();
      break;
    case 'L':
      readValue(1);
      break;
    case 'I':
    case 'H':
    case 'J':
      readValue(typeSize(type));
      break;
    case 'O':
      readValue(state_.addressSize);
      break;
    case 'A':
      if (type == 'p') {
        readValue((state_.operandSize == 2 ? 2 : 4) + 2);  // offset, then selector
      }
      break;
    default:  // 'Z', 'F' and 'B' take no bytes
      break;
  }
}

void TDisAsm::skipMemoryOperand() {
  const int m = modrm();
  const int mod = m >> 6;
  const int rm = m & 7;
  if (state_.addressSize == 2) {
    // 16-bit: mod 0 with rm 6 reads a 2-byte address, mod 1 one byte and mod 2 two bytes.
    readValue(mod == 0 && rm == 6 ? 2 : mod == 1 ? 1 : mod == 2 ? 2 : 0);
    return;
  }
  // Calling sib() inside the condition consumes the SIB byte whenever rm is 4, before mod is
  // tested. The displacement read below relies on that.
  if (rm == 4 && (sib() & 7) == 5 && mod == 0) {
    readValue(4);
    return;
  }
  if (rm == 5 && mod == 0) {
    const std::uint64_t field = state_.start + state_.consumed;
    const std::uint64_t value = readValue(4);
    if (mode_ == X86Mode::k64) {
      // The RIP-relative field is recorded here too, so state() reports it after a length-only
      // walk as well.
      recordRipRelative(field, value);
    }
    return;
  }
  readValue(mod == 1 ? 1 : mod == 2 ? 4 : 0);
}

// Kept in the state for finish, which adds the displacement to the instruction's end, and for
// state() readers such as the listing handlers.
void TDisAsm::recordRipRelative(std::uint64_t field, std::uint64_t displacement) {
  state_.ripRelative = true;
  state_.ripField = field;
  state_.ripDisplacement = static_cast<std::int32_t>(displacement);
}

// The offset handler may replace the text. Sizes 4 and 0 set no keyword, so a dword operand is
// shown without one.
void TDisAsm::completeMemoryOperand(int size, const std::string& text, std::string& out) {
  std::string offered = text;
  if (OnOffsetOperand != nullptr) {
    OnOffsetOperand(UserValue, state_, size, offered);
  }
  appendOffered(text, offered, out);
  if (size != 4 && size != 0) {
    state_.sizeKeyword = true;
  }
}

// The number is formatted with a digit count of 4. A name from the handler is wrapped in "^" codes
// by appendOffered.
std::string TDisAsm::addressText(std::uint64_t fieldAddress, std::uint64_t value) {
  std::string text = "$" + formatHex(value, 4);
  if (OnAddressName == nullptr) {
    return text;
  }
  const std::string original = text;
  OnAddressName(UserValue, fieldAddress, value, text);
  std::string result;
  appendOffered(original, text, result);
  return result;
}

// Unchanged text stays open to the second pass. Changed text is cut into chunks of at most 255
// characters, each written as '^', its length as one char, and the chunk. 300 characters give
// chunks of 255 and 45.
void TDisAsm::appendOffered(const std::string& original, const std::string& text,
                            std::string& out) {
  if (text == original) {
    out += text;
    return;
  }
  // A handler's text is final: "^" codes keep the second pass from reading it.
  for (size_t at = 0; at < text.size(); at += 255) {
    const size_t n = text.size() - at < 255 ? text.size() - at : 255;
    out += '^';
    out += static_cast<char>(n);
    out.append(text, at, n);
  }
}

// The second pass over `first`. "^" chunks are copied verbatim. "%c" becomes the raw form, "%s"
// plus a size char becomes a keyword when sizeKeyword is set, and "%r" becomes the RIP-relative
// target. Other '%' codes are dropped.
std::string TDisAsm::finish(std::string_view first) {
  std::string out;
  size_t i = 0;
  while (i < first.size()) {
    const char c = first[i];
    if (c == '^' && i + 1 < first.size()) {
      const size_t n = static_cast<std::uint8_t>(first[i + 1]);
      out.append(first.substr(i + 2, n));
      i += 2 + n;
    } else if (c == '%') {
      const char code = charAt(first, i + 1);
      if (code == 'c') {
        // The raw form replaces everything before it; what follows is the comment.
        return rawForm() + "  //" + finish(first.substr(i + 2));
      }
      if (code == 's') {
        if (state_.sizeKeyword) {
          out += sizeKeyword(static_cast<std::uint8_t>(charAt(first, i + 2)));
        }
        i += 3;
        continue;
      }
      if (code == 'r') {
        // The target counts from the end of the whole instruction, which is known only now. A
        // 7-byte instruction at 0x1000 with displacement 0x20 gives 0x1027. The handler is passed
        // the displacement's address as its field.
        const std::uint64_t target =
            state_.start + state_.consumed +
            static_cast<std::uint64_t>(static_cast<std::int64_t>(state_.ripDisplacement));
        // Handler texts are final: appended as they are.
        std::string text = "$" + formatHex(target, 4);
        if (OnAddressName != nullptr) {
          OnAddressName(UserValue, state_.ripField, target, text);
        }
        out += text;
      }
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Lists the consumed bytes, which readByte keeps within the buffer, as "DB" with hex values.
std::string TDisAsm::rawForm() const {
  std::string text = "DB      ";
  for (std::size_t n = 0; n < state_.consumed; ++n) {
    text += (n == 0 ? "$" : ", $") + formatHex(code_[n], 2);
  }
  return text;
}

// Makes a fresh decoder without handlers for each call.
std::size_t InstructionLength(std::span<const std::uint8_t> code, X86Mode mode) {
  TDisAsm decoder(mode);
  return decoder.LengthOfOne(code);
}

}  // namespace zentralog
