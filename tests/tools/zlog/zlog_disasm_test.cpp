// The disasm subcommand: listing layout, argument errors and functions of an ELF file.
#include "zlog_disasm.h"

#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "tests/support/elf_file.h"
#include "tests/support/scoped_temp_folder.h"

namespace {

// A function with a known name whose code the test disassembles from its own file.
extern "C" __attribute__((noinline, used)) int zlogDisasmSample(int value) {
  return value * 3 + 1;
}

// Another one, found by its demangled name.
__attribute__((noinline, used)) int zlogDisasmScaled(int value) {
  return value * 5 + 2;
}

// A plain symbol name that would read as a type name if it were demangled ("d", double).
__attribute__((noinline, used)) int zlogDisasmPlain(int value) __asm__("d");
int zlogDisasmPlain(int value) {
  return value - 1;
}

struct CapturedRun {
  int exitCode;
  std::string out;
  std::string err;
};

// runDisasm gets the arguments with no program name in front.
CapturedRun runCaptured(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int exitCode = zlog::runDisasm(argv);
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  return {exitCode, std::move(out), testing::internal::GetCapturedStderr()};
}

// E8 FA FF FF FF is a call with offset -6. At 0x401001 it is 5 bytes long, so the next address is
// 0x401006, and 0x401006 - 6 = 0x401000. Addresses are 8 hex digits in 32-bit mode and 16 in
// 64-bit mode.
TEST(ZlogDisasm, ListsAddressesOfTheModeWidth) {
  const std::vector<std::uint8_t> code = {0x55, 0xE8, 0xFA, 0xFF, 0xFF, 0xFF, 0xC3};
  EXPECT_EQ(zlog::disassembleListing(code, 0x401000, zentralog::X86Mode::k32),
            "00401000  push    ebp\n"
            "00401001  call    $00401000\n"
            "00401006  ret\n");
  EXPECT_EQ(zlog::disassembleListing(code, 0x401000, zentralog::X86Mode::k64),
            "0000000000401000  push    rbp\n"
            "0000000000401001  call    $0000000000401000\n"
            "0000000000401006  ret\n");
}

TEST(ZlogDisasm, ReadsOptionsAndHexBytes) {
  // Hex bytes may be separated by a space, a comma or '$'. 66 8B 45 08 decodes as a 16-bit mov,
  // and the lone F1 is listed as a DB byte.
  const CapturedRun run = runCaptured({"--bits", "32", "--origin", "0x1000", "66 8B,45$08 F1"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "00001000  mov     ax, word ptr [ebp+$08]\n"
            "00001004  DB      $F1  //\n");
}

TEST(ZlogDisasm, RejectsBadArguments) {
  // Cases in order: nothing, an unsupported width, --bits with no value, a bad origin, an odd
  // number of hex digits, a non-hex digit, too many arguments, a missing file, an ELF file with no
  // function name, an empty function name, and a file that is not ELF.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bits", "16", "90"},
      {"--bits"},
      {"--origin", "zz", "90"},
      {"9"},
      {"9G"},
      {"a", "b", "c"},
      {"/nonexistent/file", "main"},
      {"/proc/self/exe"},
      {"/proc/self/exe", ""},
      {"/dev/null", "main"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_NE(runCaptured(args).exitCode, 0);
  }
}

TEST(ZlogDisasm, DisassemblesOneFunctionOfAnElfFile) {
  char self[4096];
  // readlink adds no terminating zero, so n is used as the length and one byte is kept free.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string path(self, static_cast<size_t>(n));
  const CapturedRun run = runCaptured({path, "zlogDisasmSample"});
  ASSERT_EQ(run.exitCode, 0);
  // The first line is the function's first instruction as it is in memory; the last
  // one returns.
  const auto* live = reinterpret_cast<const std::uint8_t*>(&zlogDisasmSample);
  zentralog::TDisAsm decoder(zentralog::X86Mode::k64);
  // 16 bytes is enough for any x86 instruction, which is at most 15 bytes long.
  const std::string firstText = decoder.DisassembleOne(0, std::span(live, 16)).text;
  const std::string firstLine = run.out.substr(0, run.out.find('\n'));
  ASSERT_GT(firstLine.size(), 18u);
  // A 64-bit line starts with 16 address digits and two spaces, so the instruction text begins at
  // column 18.
  EXPECT_EQ(firstLine.substr(18), firstText);
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "ret\n");
  EXPECT_NE(runCaptured({path, "noSuchFunctionAnywhere"}).exitCode, 0);
  EXPECT_EQ(zlogDisasmSample(2), 7);

  // A function inside an anonymous namespace is found by its demangled name.
  const CapturedRun byDemangledName =
      runCaptured({path, "(anonymous namespace)::zlogDisasmScaled"});
  EXPECT_EQ(byDemangledName.exitCode, 0);
  EXPECT_EQ(byDemangledName.out.substr(byDemangledName.out.size() - 4), "ret\n");
  EXPECT_EQ(zlogDisasmScaled(2), 12);
  // The plain symbol "d" is matched as it is. "double", the demangled reading of "d", must not
  // find it.
  EXPECT_EQ(runCaptured({path, "d"}).exitCode, 0);
  EXPECT_NE(runCaptured({path, "double"}).exitCode, 0);
  EXPECT_EQ(zlogDisasmPlain(2), 1);
}

// Damaged and foreign files get an error, never a listing or a crash.
TEST(ZlogDisasm, RejectsFilesItCannotList) {
  const zltest::ScopedTempFolder folder("zlog_disasm");
  platform::MappedFile self;
  platform::ElfImage image;
  ASSERT_TRUE(self.open("/proc/self/exe") && image.parse(self.bytes()));
  const std::string bytes(reinterpret_cast<const char*>(self.bytes().data()), self.bytes().size());

  // The sample's size in the symbol tables made larger than any section.
  std::optional<platform::ElfSymbol> sample;
  // The sample's address and size identify its entries in both symbol tables.
  for (const platform::ElfSymbol& symbol : image.functionSymbols()) {
    if (symbol.name == "zlogDisasmSample") {
      sample = symbol;
    }
  }
  ASSERT_TRUE(sample);
  std::string huge = bytes;
  for (const char* name : {".dynsym", ".symtab"}) {
    const auto symbols = image.section(name);
    ASSERT_TRUE(symbols) << name;
    // The mapped bytes hold the whole file, so the table's file offset is its distance from the
    // start of the mapping.
    const auto table = static_cast<std::size_t>(symbols->bytes.data() - self.bytes().data());
    for (std::size_t at = table; at + sizeof(Elf64_Sym) <= table + symbols->bytes.size();
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      // memcpy reads and writes the entry without needing it to be aligned.
      std::memcpy(&symbol, huge.data() + at, sizeof symbol);
      if (symbol.st_value == sample->address && symbol.st_size == sample->size) {
        // Every matching entry in both tables gets this size, so whichever table is read, the
        // function reaches past its section.
        symbol.st_size = 0x7FFFFFFFFFFF;
        std::memcpy(huge.data() + at, &symbol, sizeof symbol);
      }
    }
  }

  // A 64-bit AArch64 header padded to 4096 bytes is a readable ELF file, but of the wrong machine.
  std::string arm = zltest::elfHeaderBytes(zltest::elfHeader(ELFCLASS64, EM_AARCH64));
  arm.resize(4096);
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"huge symbol", huge, "goes beyond its code section"},
      {"cut off", bytes.substr(0, 100), "is not a readable ELF file"},
      {"aarch64", arm, "is not an x86-64 module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.write(c.name, c.bytes).string();
    const CapturedRun run = runCaptured({path, "zlogDisasmSample"});
    // Each bad file must give exit code 1, print nothing on stdout, and put the matching reason on
    // stderr.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.error));
  }
}

}  // namespace
