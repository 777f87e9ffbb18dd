// Compares the decoder with the system disassembler over whole code sections: instruction
// lengths everywhere, mnemonics where the decoder shows an instruction rather than bytes,
// and in 64-bit code every VEX instruction decoded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/x86/x86_decoder.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {

// Names the mode in test output.
void PrintTo(X86Mode mode, std::ostream* out) {
  *out << (mode == X86Mode::k64 ? "64" : "32");
}

}  // namespace zentralog

namespace {

using zentralog::X86Mode;

struct Line {
  std::uint64_t address = 0;
  std::vector<std::uint8_t> bytes;
  std::string text;
};

// "  401000:\t48 8b 05 10 00 00 00 \tmov    rax,QWORD PTR [rip+0x10]"
std::optional<Line> parseLine(const std::string& raw) {
  const size_t colon = raw.find(":\t");
  if (colon == std::string::npos) {
    return std::nullopt;
  }
  const size_t textTab = raw.find('\t', colon + 2);
  if (textTab == std::string::npos) {
    return std::nullopt;
  }
  Line line;
  try {
    line.address = std::stoull(raw.substr(0, colon), nullptr, 16);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::istringstream bytes(raw.substr(colon + 2, textTab - colon - 2));
  std::string pair;
  while (bytes >> pair) {
    line.bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  }
  line.text = raw.substr(textTab + 1);
  return line;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) {
    out.push_back(word);
  }
  return out;
}

// The mnemonic without prefixes that both sides write as separate words.
std::string mnemonicOf(const std::string& text) {
  static const std::set<std::string> kPrefixes = {
      "lock",    "rep",    "repz",   "repe",   "repnz",    "repne",   "bnd",
      "notrack", "data16", "data32", "addr16", "addr32",   "cs",      "ds",
      "es",      "fs",     "gs",     "ss",     "xacquire", "xrelease"};
  for (const std::string& word : words(text)) {
    if (kPrefixes.count(word) == 0 && word.rfind("rex", 0) != 0 && word[0] != '{') {
      return word;
    }
  }
  return "";
}

// Names the other disassembler uses for the instructions this decoder names differently.
bool sameMnemonic(std::string ours, std::string theirs) {
  static const std::map<std::string, std::string> kAliases = {
      {"je", "jz"},         {"jne", "jnz"},       {"jae", "jnb"},       {"ja", "jnbe"},
      {"jge", "jnl"},       {"jg", "jnle"},       {"sete", "setz"},     {"setne", "setnz"},
      {"setae", "setnb"},   {"seta", "setnbe"},   {"setge", "setnl"},   {"setg", "setnle"},
      {"cmovae", "cmovnb"}, {"cmova", "cmovnbe"}, {"cmovge", "cmovnl"}, {"cmovg", "cmovnle"},
      {"movabs", "mov"},    {"fwait", "wait"},    {"jecxz", "jcxz"},    {"sal", "shl"},
      {"pushfq", "pushf"},  {"popfq", "popf"},    {"iretq", "iret"},    {"iretd", "iret"},
      {"pushad", "pusha"},  {"popad", "popa"},    {"lret", "retf"},     {"shl", "shl"}};
  if (const auto alias = kAliases.find(theirs); alias != kAliases.end()) {
    theirs = alias->second;
  }
  if (ours == "sal") {
    ours = "shl";
  }
  if (ours == theirs) {
    return true;
  }
  // VEX forms: the same rules as for the legacy instruction they extend.
  if (ours.size() > 1 && ours[0] == 'v' && theirs.size() > 1 && theirs[0] == 'v') {
    return sameMnemonic(ours.substr(1), theirs.substr(1));
  }
  // String instructions: the other side gives the size through its operands.
  static const std::set<std::string> kStringStems = {"movs", "cmps", "stos", "lods",
                                                     "scas", "ins",  "outs"};
  if (kStringStems.count(theirs) != 0 && ours.size() == theirs.size() + 1 &&
      ours.compare(0, theirs.size(), theirs) == 0) {
    return true;
  }
  // Compare-with-predicate and carry-less multiply: the other side folds the immediate
  // into the mnemonic (cmpltsd, pclmullqhqdq).
  for (const char* family : {"cmpps", "cmppd", "cmpss", "cmpsd"}) {
    const std::string name = family;
    if (ours == name && theirs.size() > name.size() && theirs.compare(0, 3, "cmp") == 0 &&
        theirs.compare(theirs.size() - 2, 2, name.substr(3)) == 0) {
      return true;
    }
  }
  return ours == "pclmulqdq" && theirs.compare(0, 6, "pclmul") == 0;
}

// The first byte after the legacy prefixes and REX: 0xC4 or 0xC5 starts a VEX prefix in
// 64-bit code.
bool isVex(const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t byte : bytes) {
    const bool legacy = byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E ||
                        byte == 0x64 || byte == 0x65 || byte == 0x66 || byte == 0x67 ||
                        byte == 0xF0 || byte == 0xF2 || byte == 0xF3 || (byte & 0xF0) == 0x40;
    if (!legacy) {
      return byte == 0xC4 || byte == 0xC5;
    }
  }
  return false;
}

bool hasPrefix(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> set) {
  for (const std::uint8_t byte : bytes) {
    const bool legacy = byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E ||
                        byte == 0x64 || byte == 0x65 || byte == 0x66 || byte == 0x67 ||
                        byte == 0xF0 || byte == 0xF2 || byte == 0xF3;
    if (!legacy) {
      return false;
    }
    for (const std::uint8_t wanted : set) {
      if (byte == wanted) {
        return true;
      }
    }
  }
  return false;
}

// Instructions the 32-bit decoder deliberately shows differently: the repeat and lock
// prefixes are lines of their own, 0x66 0x90 is a nop, 0x0F 0xB9 is a two-byte ud2, 0xC6
// and 0xC7 are always mov, SSE under 0x66 is not covered, and neither are the VEX/EVEX
// forms that share their first byte with les, lds and bound.
bool skipIn32BitMode(const Line& line, const std::string& theirs) {
  if (hasPrefix(line.bytes, {0xF0, 0xF2, 0xF3}) ||
      line.bytes == std::vector<std::uint8_t>{0x66, 0x90}) {
    return true;
  }
  if (theirs == "ud1" || theirs == "xbegin" || theirs == "xabort" || theirs[0] == 'v' ||
      theirs[0] == 'k') {
    return true;
  }
  return hasPrefix(line.bytes, {0x66}) &&
         std::find(line.bytes.begin(), line.bytes.end(), 0x0F) != line.bytes.end();
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", byte);
    text += pair;
  }
  return text;
}

std::optional<std::string> objdumpPath() {
  for (const char* path : {"/usr/bin/objdump", "/bin/objdump"}) {
    if (access(path, X_OK) == 0) {
      return std::string(path);
    }
  }
  return std::nullopt;
}

struct Subject {
  const char* name;
  std::string path;
  bool hasVex = false;  // the code section holds VEX instructions (AVX2, FMA, BMI)
};

void PrintTo(const Subject& subject, std::ostream* out) {
  *out << subject.path;
}

class X86DecoderObjdumpTest : public testing::TestWithParam<std::tuple<Subject, X86Mode>> {};

std::string describe(const testing::TestParamInfo<std::tuple<Subject, X86Mode>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == X86Mode::k64 ? "64" : "32");
}

TEST_P(X86DecoderObjdumpTest, AgreesOnEveryInstructionOfTheCodeSection) {
  const auto& [subject, mode] = GetParam();
  const std::optional<std::string> objdump = objdumpPath();
  if (!objdump) {
    GTEST_SKIP() << "objdump is not installed";
  }
  platform::MappedFile file;
  platform::ElfImage image;
  if (!file.open(subject.path) || !image.parse(file.bytes())) {
    GTEST_SKIP() << subject.path << " is not on this machine";
  }
  const std::optional<platform::ElfSection> text = image.section(".text");
  ASSERT_TRUE(text.has_value());
  ASSERT_FALSE(text->bytes.empty());

  // 32-bit code: the same bytes read as a raw i386 image, addresses counted from 0.
  const zltest::ScopedTempFolder scratch("x86_objdump");
  std::vector<std::string> command{*objdump, "-z", "-M", "intel", "--insn-width=16"};
  std::uint64_t base = text->address;
  if (mode == X86Mode::k64) {
    command.insert(command.end(), {"-d", "-j", ".text", subject.path});
  } else {
    const std::string image =
        scratch
            .write("text.bin", std::string_view(reinterpret_cast<const char*>(text->bytes.data()),
                                                text->bytes.size()))
            .string();
    command.insert(command.end(), {"-D", "-b", "binary", "-m", "i386", image});
    base = 0;
  }
  const zltest::ChildRun listing = zltest::runChild({.arguments = command});
  ASSERT_TRUE(zltest::exitedWith(listing, 0));
  std::istringstream lines(listing.output);

  zentralog::TDisAsm decoder(mode);
  std::size_t compared = 0;
  std::size_t vexCompared = 0;
  for (std::string raw; std::getline(lines, raw);) {
    raw.erase(raw.find_last_not_of("\r\n") + 1);
    const std::optional<Line> line = parseLine(raw);
    if (!line || line->bytes.empty() || line->address < base ||
        line->address - base >= text->bytes.size()) {
      continue;
    }
    const std::string theirs = mnemonicOf(line->text);
    // What the other disassembler cannot decode itself proves nothing either way.
    if (theirs.empty() || theirs == "(bad)" || theirs[0] == '.') {
      continue;
    }
    // The other side writes wait and the x87 instruction after it as one (fstcw, fstsw),
    // this decoder as two.
    if (line->bytes.size() > 1 && line->bytes[0] == 0x9B) {
      continue;
    }
    if (mode == X86Mode::k32 && skipIn32BitMode(*line, theirs)) {
      continue;
    }
    const std::size_t offset = line->address - base;
    const zentralog::TDisassembledInstruction ours =
        decoder.DisassembleOne(line->address, text->bytes.subspan(offset));
    const bool raw32 = mode == X86Mode::k32 && ours.text.rfind("DB ", 0) == 0;
    if (raw32) {
      continue;  // not covered by the 32-bit decoder
    }
    ASSERT_EQ(ours.length, line->bytes.size())
        << subject.path << " at " << std::hex << line->address << ": " << hexBytes(line->bytes)
        << "\n  objdump: " << line->text << "\n  decoder: " << ours.text;
    // Every VEX instruction the other side names is decoded, not shown as bytes.
    if (mode == X86Mode::k64 && isVex(line->bytes)) {
      ASSERT_NE(ours.text.rfind("DB ", 0), 0u)
          << subject.path << " at " << std::hex << line->address << ": " << hexBytes(line->bytes)
          << "\n  objdump: " << line->text;
      ++vexCompared;
    }
    if (ours.text.rfind("DB ", 0) != 0) {
      const std::string mine = mnemonicOf(ours.text);
      ASSERT_TRUE(sameMnemonic(mine, theirs))
          << subject.path << " at " << std::hex << line->address << ": " << hexBytes(line->bytes)
          << "\n  objdump: " << line->text << "\n  decoder: " << ours.text;
    }
    ++compared;
  }
  EXPECT_GT(compared, 0u);
  if (subject.hasVex && mode == X86Mode::k64) {
    EXPECT_GT(vexCompared, 0u);
  }
}

std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

INSTANTIATE_TEST_SUITE_P(
    Binaries, X86DecoderObjdumpTest,
    testing::Combine(
        testing::Values(Subject{"Self", selfPath()}, Subject{"Zlog", ZLOG_PATH},
                        Subject{"Libc", "/lib/x86_64-linux-gnu/libc.so.6", true},
                        Subject{"Libm", "/lib/x86_64-linux-gnu/libm.so.6", true},
                        Subject{"Libstdcxx", "/lib/x86_64-linux-gnu/libstdc++.so.6"},
                        Subject{"QtCore", "/lib/x86_64-linux-gnu/libQt6Core.so.6", true},
                        Subject{"QtGui", "/lib/x86_64-linux-gnu/libQt6Gui.so.6", true}),
        testing::Values(X86Mode::k64, X86Mode::k32)),
    describe);

}  // namespace
