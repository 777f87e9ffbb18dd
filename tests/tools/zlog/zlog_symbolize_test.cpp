// zlog symbolize: its parsing and output, and its answers against addr2line on a real module
// whose debug data zlbuild wrote.
#include "zlog_symbolize.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/elf_image.h"
#include "platform/loaded_modules.h"
#include "platform/mapped_file.h"
#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/module_description.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/support/format_hex.h"
#include "tests/support/child_process.h"
#include "tests/support/file_stream_text.h"
#include "tests/support/scoped_temp_folder.h"

namespace zlog {
namespace {

extern "C" __attribute__((noinline, used)) int zlogSymbolizeSample(int value) {
  return value * 7;
}

struct Output {
  int code;
  std::string out;
  std::string err;
};

// Runs "zlog symbolize WORDS..." with `input` on its standard input.
Output symbolize(std::vector<std::string> words, const std::string& input = "") {
  std::vector<char*> args;
  for (std::string& word : words) {
    args.push_back(word.data());
  }
  std::FILE* in = std::tmpfile();
  std::fputs(input.c_str(), in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = symbolizeCommand(args, in, out, err);
  std::fclose(in);
  return {code, zltest::readAndClose(out), zltest::readAndClose(err)};
}

std::string hex(std::uint64_t value) {
  return zentralog::formatHex(value, 16);
}

// This test program as it is loaded: the addresses a report shows, with the program's handle
// from its Modules section.
TEST(ZlogSymbolize, RunTimeAddressesFromTheArgumentsOrStandardInput) {
  const std::vector<platform::LoadedModule> modules = platform::enumerateLoadedModules();
  ASSERT_FALSE(modules.empty());
  const platform::LoadedModule& program = modules.front();
  ASSERT_TRUE(program.isMainProgram);
  const auto sample = reinterpret_cast<std::uint64_t>(&zlogSymbolizeSample);
  EXPECT_EQ(zlogSymbolizeSample(1), 7);

  const Output direct = symbolize({"--base", hex(program.handle), program.fileName, hex(sample)});
  EXPECT_EQ(direct.code, 0) << direct.err;
  EXPECT_THAT(direct.out, ::testing::HasSubstr("\tzlogSymbolizeSample\t"));
  EXPECT_THAT(direct.out, ::testing::StartsWith(hex(sample - program.handle) + "\t"));

  // Words on standard input; one that is no address is reported and the rest still looked up.
  const Output piped =
      symbolize({"--base", hex(program.handle), "--addr2line", "--functions", program.fileName},
                hex(sample) + "\n  nonsense\t0x" + hex(sample + 1) + "\n");
  EXPECT_EQ(piped.code, 1);
  EXPECT_THAT(piped.err, ::testing::HasSubstr("'nonsense' is not a hexadecimal address"));
  const std::string answer = symbolize({"--addr2line", program.fileName, "0"}).out;
  EXPECT_EQ(answer, "??:?\n");
  EXPECT_THAT(piped.out, ::testing::MatchesRegex("(zlogSymbolizeSample\n[^\n]+:[^\n]+\n){2}"));
}

TEST(ZlogSymbolize, BadArgumentsAreErrors) {
  const std::string self = platform::mainProgramPath();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", self, "0"},
      {"--base"},
      {"--base", "zz", self, "10"},
      {"--base", "1000", self, "10"},
      {"--functions", self, "10"},
      {self, "0xZ"},
      {"/nonexistent", "10"},
  };
  for (const std::vector<std::string>& words : cases) {
    SCOPED_TRACE(::testing::PrintToString(words));
    const Output output = symbolize(words);
    EXPECT_EQ(output.code, 1);
    EXPECT_FALSE(output.err.empty());
  }
}

TEST(ZlogSymbolize, LineLayout) {
  zentralog::TCodeLocation location;
  location.detail = zentralog::dlLine;
  location.unitName = "unit.cpp";
  location.className = "ns::Widget";
  location.procedureName = "paint";
  location.line = 42;
  location.linesFromProcedureStart = 3;
  EXPECT_EQ(symbolizedLine(0x1234, location),
            "0000000000001234\tdlLine\tunit.cpp\tns::Widget\tpaint\t42\t3");
  EXPECT_EQ(symbolizedLine(0x10, zentralog::TCodeLocation()),
            "0000000000000010\tdlNone\t\t\t\t0\t0");
}

// A line-table tool's answer "path:line[:column][ (discriminator N)]" as the file name
// without folder and the line; "??" and "?" stay as given.
std::pair<std::string, std::string> toolAnswer(std::string line) {
  if (const std::size_t discriminator = line.find(" (discriminator");
      discriminator != std::string::npos) {
    line.resize(discriminator);
  }
  std::size_t colon = line.rfind(':');
  const std::size_t previous = colon == 0 ? std::string::npos : line.rfind(':', colon - 1);
  if (previous != std::string::npos &&
      line.find_first_not_of("0123456789", previous + 1) == colon) {
    colon = previous;  // "path:line:column"
  }
  const std::string file = line.substr(0, colon);
  const std::string number = line.substr(colon + 1, line.find(':', colon + 1) - colon - 1);
  return {std::filesystem::path(file).filename().string(), number};
}

// Runs a line-table tool over the addresses; one answer per address.
std::vector<std::string> runTool(const std::string& tool, const std::filesystem::path& module,
                                 const std::vector<std::uint64_t>& addresses) {
  std::vector<std::string> arguments{tool, "-e", module.string()};
  for (const std::uint64_t address : addresses) {
    std::ostringstream text;
    text << "0x" << std::hex << address;
    arguments.push_back(text.str());
  }
  const zltest::ChildRun run = zltest::runChild({.arguments = arguments});
  std::vector<std::string> answers;
  if (!zltest::exitedWith(run, 0)) {
    return answers;
  }
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) {
    answers.push_back(line);
  }
  return answers;
}

// `strict` off accepts the ".pas" that the lookup adds to unit names without a "."
// (headers such as <cmath>).
bool sameAnswer(const zentralog::TCodeLocation& ours, const std::string& theirs, bool strict) {
  const auto [file, line] = toolAnswer(theirs);
  if (file == "??" || line == "?" || line == "0") {
    return ours.detail != zentralog::dlLine;
  }
  const bool sameFile = ours.unitName == file || (!strict && file.find('.') == std::string::npos &&
                                                  ours.unitName == file + ".pas");
  return ours.detail == zentralog::dlLine && sameFile && std::to_string(ours.line) == line;
}

// A module written by zlbuild with a description, a version and a debug password.
TEST(ZlogSymbolize, ModuleRecordOfABuiltFile) {
  const zltest::ScopedTempFolder folder("zl_built");
  const std::filesystem::path subject = folder / "subject";
  std::filesystem::copy_file(SYMBOLIZE_SUBJECT, subject);
  ASSERT_TRUE(zltest::exitedWith(
      zltest::runChild(
          {.arguments = {ZLBUILD_PATH, "--description", "Especificações", "--module-version",
                         "1.2.0.0", "--password", "pw", subject.string()}}),
      0));

  const std::unique_ptr<zentralog::TZentraModuleInfo> right =
      zentralog::TZentraModuleInfo::describeFile(subject.string(), "pw");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->description(), "Especificações");
  EXPECT_EQ(right->version(), "1.2.0.0");
  EXPECT_TRUE(right->hasOptionsBlock());
  EXPECT_EQ(right->blockVersion(), 6006);
  EXPECT_TRUE(right->hasDebugData());
  EXPECT_TRUE(right->debugPasswordValid());

  // The processes list reads the same note from a program file; a file without one gives none.
  const std::optional<zentralog::ModuleDescription> described =
      zentralog::moduleDescriptionOfFile(subject.string());
  ASSERT_TRUE(described.has_value());
  EXPECT_EQ(described->description, "Especificações");
  EXPECT_EQ(described->version, "1.2.0.0");
  EXPECT_FALSE(zentralog::moduleDescriptionOfFile("/proc/self/exe").has_value());

  const std::unique_ptr<zentralog::TZentraModuleInfo> wrong =
      zentralog::TZentraModuleInfo::describeFile(subject.string(), "other");
  ASSERT_NE(wrong, nullptr);
  EXPECT_FALSE(wrong->debugPasswordValid());

  // The same line either way; names only with the right password.
  zentralog::setReportingInternalError();
  zentralog::TZentraModulesList withRight;
  zentralog::TZentraModulesList withWrong;
  withRight.add(zentralog::TZentraModuleInfo::describeFile(subject.string(), "pw"));
  withWrong.add(zentralog::TZentraModuleInfo::describeFile(subject.string(), "other"));
  // The first address of the code that has a line.
  zentralog::TCodeLocation named;
  std::uint64_t address = 0;
  for (const auto& [first, end] : right->elfImage().codeRanges()) {
    for (address = first; address < end && named.detail != zentralog::dlLine; address += 0x10) {
      named = symbolizeAddress(withRight, address);
    }
    if (named.detail == zentralog::dlLine) {
      address -= 0x10;
      break;
    }
  }
  ASSERT_EQ(named.detail, zentralog::dlLine);
  const zentralog::TCodeLocation hidden = symbolizeAddress(withWrong, address);
  EXPECT_EQ(hidden.detail, zentralog::dlLine);
  EXPECT_EQ(hidden.line, named.line);
  EXPECT_EQ(hidden.unitName.substr(0, 2), "?p");
  EXPECT_NE(named.unitName.substr(0, 1), "?");
}

// 2,000 addresses spread evenly over the code of a copy of the application (this test
// program when the application is not built), its debug data written by zlbuild, looked up
// by symbolize and by addr2line. Where addr2line differs, elfutils' eu-addr2line, which reads
// the same line tables with libdw, must agree with us: binutils 2.40 names the compile
// unit's own file instead of the header for some DWARF 5 rows, and cannot place code of
// inline functions whose line sequences overlap discarded duplicates. The lookup's own
// ".pas" on extension-less headers is accepted there too.
TEST(ZlogSymbolize, AgreesWithAddr2line) {
  const zltest::ScopedTempFolder folder("zl_symbolize");
  const std::filesystem::path subject = folder / "subject";
  std::filesystem::copy_file(SYMBOLIZE_SUBJECT, subject);
  ASSERT_TRUE(
      zltest::exitedWith(zltest::runChild({.arguments = {ZLBUILD_PATH, subject.string()}}), 0));

  platform::MappedFile file;
  platform::ElfImage image;
  ASSERT_TRUE(file.open(subject.string()) && image.parse(file.bytes()));
  std::uint64_t codeSize = 0;
  for (const auto& [first, end] : image.codeRanges()) {
    codeSize += end - first;
  }
  constexpr std::size_t kSamples = 2000;
  const std::uint64_t step = codeSize / kSamples;
  std::vector<std::uint64_t> addresses;
  for (const auto& [first, end] : image.codeRanges()) {
    for (std::uint64_t address = first + step / 2; address < end; address += step) {
      addresses.push_back(address);
    }
  }
  ASSERT_GE(addresses.size(), kSamples);
  const std::vector<std::string> binutils = runTool("addr2line", subject, addresses);
  const std::vector<std::string> elfutils = runTool("eu-addr2line", subject, addresses);
  ASSERT_EQ(binutils.size(), addresses.size());
  ASSERT_EQ(elfutils.size(), addresses.size());

  zentralog::setReportingInternalError();
  zentralog::TZentraModulesList modules;
  modules.add(zentralog::TZentraModuleInfo::describeFile(subject.string()));
  std::size_t agreed = 0;
  std::size_t explained = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const zentralog::TCodeLocation ours = symbolizeAddress(modules, addresses[i]);
    if (sameAnswer(ours, binutils[i], /*strict=*/true)) {
      ++agreed;
      continue;
    }
    const bool elfutilsAgrees = sameAnswer(ours, elfutils[i], /*strict=*/false);
    explained += elfutilsAgrees ? 1 : 0;
    std::printf(
        "%s: %s | addr2line: %s | eu-addr2line: %s\n", elfutilsAgrees ? "accepted" : "DISAGREES",
        symbolizedLine(addresses[i], ours).c_str(), binutils[i].c_str(), elfutils[i].c_str());
  }
  std::printf("%zu of %zu addresses agree with addr2line, %zu more with eu-addr2line\n", agreed,
              addresses.size(), explained);
  EXPECT_GE((agreed + explained) * 100, addresses.size() * 99);
}

}  // namespace
}  // namespace zlog
