// The build step on a real linked program, read back by the reporter and by zlog.
#include "tools/zlbuild/zlbuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/loaded_modules.h"
#include "reporter/config/byte_source.h"
#include "reporter/config/elf_section.h"
#include "reporter/config/module_version_note.h"
#include "reporter/config/options_block.h"
#include "reporter/config/options_block_writer.h"
#include "reporter/config/zentra_module_options.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_file_size_limit.h"
#include "tests/support/scoped_temp_folder.h"
#include "tools/zlbuild/code_line_ranges.h"
#include "tools/zlbuild/elf_symbols.h"
#include "zlog_options.h"

namespace zlbuild {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test works on its own copy of the fixture program in a fresh temporary folder, together
// with an options file holding four settings.
class Zlbuild : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = (folder_ / "fixture").string();
    // The build step rewrites program_ in place, so the shared fixture file is never touched.
    fs::copy_file(ZLBUILD_FIXTURE, program_);
    options_ = (folder_ / "options.txt").string();
    std::ofstream(options_) << "LeadByte=1\nFreezeSeconds=0\nByte14=0x1E\nByte15=1\n";
  }

  // argv points into the strings of the by-value arguments vector, which live until runZlbuild
  // returns.
  int zlbuild(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zlbuild");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    return runZlbuild(static_cast<int>(argv.size()), argv.data());
  }

  // Runs "zlog options ..." and returns its standard output.
  std::string zlogOptions(std::vector<std::string> arguments, int& status) {
    // Unlike zlbuild(), no program name is put first: runOptions takes the subcommand words
    // directly.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    ::testing::internal::CaptureStdout();
    status = zlog::runOptions(argv);
    return ::testing::internal::GetCapturedStdout();
  }

  // Runs "zlog options set PATH MailTo=a@b" and returns its exit code.
  int setMailTo(const std::string& path) {
    int status = 0;
    zlogOptions({"set", path, "MailTo=a@b"}, status);
    return status;
  }

  // The file is read in binary so a rewrite can be checked byte for byte.
  static std::string contentOf(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }

  // Only file names are collected; comparing the sets before and after a run shows whether a
  // temporary file was left behind.
  static std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Declared before program_ and options_, and SetUp builds both paths inside it.
  zltest::ScopedTempFolder folder_{"zlbuild"};
  std::string program_;
  std::string options_;
};

TEST_F(Zlbuild, WritesTheShippedBlockIntoALinkedProgram) {
  setenv("SOURCE_DATE_EPOCH", "1544459767", 1);  // 10 December 2018, 16:36:07
  // "11=zlbuildFixtureEntry" ties location id 11 to a symbol. No --password is given, so the
  // password check below must match the key made from an empty password.
  ASSERT_EQ(zlbuild({"--options", options_, "--location", "11=zlbuildFixtureEntry", "--description",
                     "Fixture", "--module-version", "1.2.3.4", program_}),
            0);
  // Running the program shows the written block left it loadable and runnable.
  EXPECT_TRUE(zltest::exitedWith(zltest::runChild({.arguments = {program_}}), 0));  // still runs

  const auto block =
      zentralog::readModuleOptionsBlock(program_, zentralog::BlockParts::kWithDebugData);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->form, zentralog::BlockForm::kSection);
  EXPECT_EQ(block->version, 6006);
  // Byte14 and Byte15 from the options file land in the block's own fields, not in the options
  // stream.
  EXPECT_EQ(block->leakSwitches, 0x1E);
  EXPECT_EQ(block->leakFromMainModule, 1);
  // The stored location must carry exactly the offset and length that the symbol lookup reports
  // for the same function.
  const auto entry = findCodeSymbol(program_, "zlbuildFixtureEntry");
  ASSERT_TRUE(entry);
  EXPECT_THAT(block->locations,
              ::testing::ElementsAre(zentralog::BlockLocation{11, entry->offset, entry->length}));
  EXPECT_TRUE(
      zentralog::passwordCheckMatches(*block->passwordCheck, zentralog::cipherKeyFromPassword("")));
  zentralog::TZentraModuleOptions options("", false);
  ASSERT_TRUE(options.LoadFromStream(block->optionsStream, nullptr));
  EXPECT_EQ(options.LeadByte(), 1);
  EXPECT_EQ(options.FreezeSeconds(), 0);
  EXPECT_EQ(options.Filters().Count(), 0u);
  // DialogMode is not in the options file, so this checks that an unset option keeps its default.
  EXPECT_EQ(options.DialogMode(), 2);

  zentralog::FileByteSource file;
  ASSERT_TRUE(file.open(program_));
  // The version note is a separate ELF section holding the --description and --module-version
  // values.
  const auto noteRange = zentralog::findElfSection(file, zentralog::kVersionNoteSection);
  ASSERT_TRUE(noteRange);
  const auto note = file.readRange(noteRange->offset, noteRange->size);
  EXPECT_EQ(zentralog::parseVersionNote(*note),
            (zentralog::ModuleVersionInfo{"Fixture", "1.2.3.4"}));

  int status = 0;
  const std::string shown = zlogOptions({"show", program_}, status);
  EXPECT_EQ(status, 0);
  // show prints the block's header fields first, in this order, and the date comes from
  // SOURCE_DATE_EPOCH; the options listing follows.
  EXPECT_THAT(shown, HasSubstr("Version=6006\nDate=2018-12-10 16:36:07\nByte14=0x1E\n"
                               "Byte15=1\nLocation[0]=id 11, offset 0x"));
  EXPECT_THAT(shown, HasSubstr("\nLeadByte=1\n"));
  EXPECT_THAT(shown, HasSubstr("\nFreezeSeconds=0\n"));
  // Control characters in texts are shown as escapes such as \r\n.
  EXPECT_THAT(shown, HasSubstr("\nText[4]=An error has occurred during program execution.\\r\\n"));
  EXPECT_THAT(shown, HasSubstr("\nLanguageName=English\n"));
}

// One set call changes a block field (Byte15) and an option (MailTo) together. The date,
// locations, password check and debug data must stay as zlbuild wrote them.
TEST_F(Zlbuild, SetRewritesOneOptionAndKeepsTheRest) {
  ASSERT_EQ(zlbuild({"--options", options_, "--location", "0=main", "--password", "pw", program_}),
            0);
  const auto before =
      zentralog::readModuleOptionsBlock(program_, zentralog::BlockParts::kWithDebugData);
  ASSERT_TRUE(before);
  int status = 0;
  zlogOptions({"set", program_, "MailTo=lab@example.org", "Byte15=0"}, status);
  ASSERT_EQ(status, 0);
  const auto after =
      zentralog::readModuleOptionsBlock(program_, zentralog::BlockParts::kWithDebugData);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->date, before->date);
  EXPECT_EQ(after->locations, before->locations);
  EXPECT_EQ(after->passwordCheck, before->passwordCheck);
  EXPECT_EQ(after->debugData, before->debugData);
  EXPECT_EQ(after->leakSwitches, 0x1E);
  EXPECT_EQ(after->leakFromMainModule, 0);
  zentralog::TZentraModuleOptions options("", false);
  ASSERT_TRUE(options.LoadFromStream(after->optionsStream, nullptr));
  EXPECT_EQ(options.MailTo(), "lab@example.org");
  EXPECT_EQ(options.LeadByte(), 1);
  EXPECT_TRUE(zltest::exitedWith(zltest::runChild({.arguments = {program_}}), 0));

  // A bad assignment changes nothing.
  zlogOptions({"set", program_, "MailTo=x", "SmtpPort=99999"}, status);
  // SmtpPort=99999 is past 65535, so the whole call fails and the valid MailTo=x before it is not
  // written either.
  EXPECT_NE(status, 0);
  const auto unchanged =
      zentralog::readModuleOptionsBlock(program_, zentralog::BlockParts::kOptionsOnly);
  EXPECT_EQ(unchanged->optionsStream, after->optionsStream);
}

TEST_F(Zlbuild, AppendedFormCanBeRewritten) {
  // --appended writes the block in the appended form rather than as a section, here with the
  // options file.
  ASSERT_EQ(zlbuild({"--appended", "--options", options_, program_}), 0);
  const auto size = fs::file_size(program_);
  int status = 0;
  zlogOptions({"set", program_, "MailTo=a@b"}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(fs::file_size(program_), size + 3);  // the old block was replaced, not kept
  const std::string shown = zlogOptions({"show", program_}, status);
  EXPECT_THAT(shown, HasSubstr("Form=module, appended block\n"));
  EXPECT_THAT(shown, HasSubstr("\nMailTo=a@b\n"));
  EXPECT_TRUE(zltest::exitedWith(zltest::runChild({.arguments = {program_}}), 0));
}

// A raw block file and a bare options stream file are both accepted by show and set. Each keeps
// its form, and the WebUrl set earlier survives a set of WebPort.
TEST_F(Zlbuild, ShowsAndSetsRawBlockAndStreamFiles) {
  zentralog::TZentraModuleOptions options("", false);
  options.SetWebUrl("http://bugs");
  zentralog::ZentraOptionsBlock block;
  options.SaveToStream(block.optionsStream);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* form;
  };
  const Case cases[] = {
      {"raw.block", zentralog::serializeSectionBlock(block), "Form=raw block\nVersion=6006\n"},
      {"options.stream", block.optionsStream, "Form=options stream\nLeadByte=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder_ / c.name).string();
    // write takes a signed count, hence the cast from size_t.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<long>(c.bytes.size()));
    int status = 0;
    zlogOptions({"set", path, "WebPort=443"}, status);
    ASSERT_EQ(status, 0);
    const std::string shown = zlogOptions({"show", path}, status);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(shown, ::testing::StartsWith(c.form));
    EXPECT_THAT(shown, HasSubstr("\nWebUrl=http://bugs\n"));
    EXPECT_THAT(shown, HasSubstr("\nWebPort=443\n"));
  }
}

// Each of the six rewrite paths runs under a 16-byte file size limit, so writing the new file
// fails. The target must keep its exact bytes, and the folder must hold the same names as before.
TEST_F(Zlbuild, FailedRewritesLeaveEveryFormAsItWas) {
  ASSERT_EQ(zlbuild({"--options", options_, program_}), 0);
  const std::string appended = (folder_ / "appended").string();
  fs::copy_file(ZLBUILD_FIXTURE, appended);
  // Run without --options, so the appended copy gets a block with default options.
  ASSERT_EQ(zlbuild({"--appended", appended}), 0);
  zentralog::TZentraModuleOptions options("", false);
  zentralog::ZentraOptionsBlock block;
  options.SaveToStream(block.optionsStream);
  const std::string raw = (folder_ / "raw.block").string();
  const std::string stream = (folder_ / "options.stream").string();
  for (const auto& [path, bytes] : {std::pair{raw, zentralog::serializeSectionBlock(block)},
                                    std::pair{stream, block.optionsStream}}) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // Names are taken after all four targets exist, so any extra name later is a leftover from a
  // failed rewrite.
  const auto names = namesIn(folder_.path());

  const struct {
    const char* name;
    std::string path;
    std::function<int()> rewrite;
  } cases[] = {
      {"zlbuild, section", program_, [&] { return zlbuild({program_}); }},
      {"zlbuild, appended", appended,
       [&] {
         return zlbuild({"--appended", appended});
       }},
      {"zlog, section", program_, [&] { return setMailTo(program_); }},
      {"zlog, appended", appended, [&] { return setMailTo(appended); }},
      {"zlog, raw block", raw, [&] { return setMailTo(raw); }},
      {"zlog, options stream", stream, [&] { return setMailTo(stream); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = contentOf(c.path);
    ::testing::internal::CaptureStderr();
    {
      // The limit is scoped to the rewrite alone, so it is lifted before the file is read back and
      // compared.
      const zltest::ScopedFileSizeLimit limit(16);
      EXPECT_NE(c.rewrite(), 0);
    }
    // The error text itself is cut by the limit: the captured output is a file too.
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(contentOf(c.path), before);
    EXPECT_EQ(namesIn(folder_.path()), names) << "no temporary file is left";
  }
}

// The tool itself ignores SIGXFSZ: a size limit ends in an error, not in its death.
TEST_F(Zlbuild, SizeLimitIsAnErrorOfTheTool) {
  const std::string before = contentOf(program_);
  const auto names = namesIn(folder_.path());
  // zlbuild runs as its own process under prlimit, so the limit and the tool's handling of it
  // apply to that process only. Stderr is merged so its message can be checked.
  const zltest::ChildRun run = zltest::runChild(
      {.arguments = {"prlimit", "--fsize=4096", "--", ZLBUILD, "--appended", program_},
       .mergeErrorOutput = true});
  EXPECT_TRUE(zltest::exitedWith(run, 1));
  EXPECT_THAT(run.output, ::testing::StartsWith("zlbuild: cannot"));
  // A refused write must leave both the module and the folder as they were.
  EXPECT_EQ(contentOf(program_), before);
  EXPECT_EQ(namesIn(folder_.path()), names);
}

TEST_F(Zlbuild, RewriteKeepsTheModeAndFollowsALink) {
  // 0750 equals owner_all | group_read | group_exec, the value checked after each rewrite.
  ASSERT_EQ(chmod(program_.c_str(), 0750), 0);
  const std::string link = (folder_ / "link").string();
  fs::create_symlink(program_, link);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{link}, std::vector<std::string>{"--appended", link}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    ASSERT_EQ(zlbuild(arguments), 0);
    // The link must still be a link afterwards: the file it points to was rewritten, and the link
    // was not replaced by a plain file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(program_).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(zltest::exitedWith(zltest::runChild({.arguments = {program_}}), 0));
  }
}

TEST_F(Zlbuild, ErrorsAreOneLineAndFail) {
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string before = contentOf(program_);
  // The failures are: a symbol that cannot be found, a location with no '=', options that are
  // missing, a folder or a FIFO, no arguments, an unknown flag, a missing module, a FIFO as the
  // module, and --map with a FIFO.
  const std::vector<std::vector<std::string>> failing = {
      {"--location", "1=noSuchSymbol", program_},
      {"--location", "x", program_},
      {"--options", "/nonexistent", program_},
      {"--options", folder_.path().string(), program_},
      {"--options", fifo, program_},
      {},
      {"--bogus", program_},
      {"/nonexistent/module"},
      {fifo},
      {"--map", fifo},
  };
  for (const std::vector<std::string>& arguments : failing) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    ::testing::internal::CaptureStderr();
    EXPECT_NE(zlbuild(arguments), 0);
    const std::string error = ::testing::internal::GetCapturedStderr();
    // Each failure writes exactly one line to stderr.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
  EXPECT_EQ(contentOf(program_), before) << "a failed run leaves the module as it was";
  int status = 0;
  // show must refuse a FIFO and a directory.
  for (const std::string& path : {fifo, folder_.path().string()}) {
    zlogOptions({"show", path}, status);
    EXPECT_NE(status, 0);
  }
  for (const std::string& args : {std::string("show"), std::string("set")}) {
    ::testing::internal::CaptureStderr();
    // Every zlbuild run above failed, so the program still has no block and both show and set must
    // fail with a one-line error.
    zlogOptions({args, program_, "MailTo=x"}, status);  // no block yet
    EXPECT_NE(status, 0);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
  zlogOptions({"show", program_}, status);
  EXPECT_NE(status, 0);
}

// extern "C" keeps the name unmangled, noinline gives the function code of its own, and used keeps
// it from being dropped.
extern "C" __attribute__((noinline, used)) int findCodeSymbolSample(int value) {
  return value + 1;
}

TEST(FindCodeSymbol, CountsFromTheLoadedModuleHandle) {
  const std::vector<platform::LoadedModule> modules = platform::enumerateLoadedModules();
  ASSERT_FALSE(modules.empty());
  ASSERT_TRUE(modules.front().isMainProgram);
  const std::string& self = modules.front().fileName;
  const auto found = findCodeSymbol(self, "findCodeSymbolSample");
  ASSERT_TRUE(found);
  // The offset counts from the module handle plus 0x1000, so handle + 0x1000 + offset must equal
  // the function's address in memory.
  EXPECT_EQ(modules.front().handle + 0x1000 + found->offset,
            reinterpret_cast<std::uintptr_t>(&findCodeSymbolSample));
  EXPECT_GT(found->length, 0u);
  EXPECT_EQ(findCodeSymbolSample(1), 2);
  EXPECT_FALSE(findCodeSymbol(self, "noSuchSymbol"));
  // A missing symbol and a missing file both give an empty result rather than an error.
  EXPECT_FALSE(findCodeSymbol("/nonexistent/module", "findCodeSymbolSample"));
}

// The fixture's zlbuildFixtureResumes has code of another file inlined in its middle: the
// unit that resumes its own file names it and keeps its start at the function's first line.
TEST(ReadCodeLineRanges, UnitResumingAFunctionKeepsItsFirstLine) {
  std::string error;
  const std::optional<CodeLineRanges> code = readCodeLineRanges(ZLBUILD_FIXTURE, error);
  ASSERT_TRUE(code) << error;
  const auto function =
      std::find_if(code->functions.begin(), code->functions.end(),
                   [](const CodeFunction& f) { return f.name.name == "zlbuildFixtureResumes"; });
  ASSERT_NE(function, code->functions.end());
  std::int32_t firstLine = 0;
  std::vector<const LineRange*> resumed;
  for (const SourceRun& run : code->runs) {
    for (const LineRange& range : run.ranges) {
      // The range that starts exactly at the function's first byte gives the function's first
      // source line.
      if (range.start == function->start) {
        firstLine = range.line;
      }
    }
    const LineRange& first = run.ranges.front();
    // A run whose first range lies strictly inside the function and belongs to the fixture's own
    // file is code that resumes after the inlined code.
    if (first.start > function->start && first.start < function->start + function->size &&
        fs::path(code->files[run.file]).filename() == "zlbuild_fixture.cpp") {
      resumed.push_back(&first);
    }
  }
  ASSERT_NE(firstLine, 0);
  ASSERT_FALSE(resumed.empty()) << "no unit resumes the function after the inlined code";
  // Each resuming run must name zlbuildFixtureResumes, carry its first line as procedureLine, and
  // start on a later line.
  for (const LineRange* range : resumed) {
    ASSERT_TRUE(range->procedure);
    EXPECT_EQ(range->procedure->name, "zlbuildFixtureResumes");
    EXPECT_EQ(range->procedureLine, firstLine);
    EXPECT_GT(range->line, firstLine);
  }
}

}  // namespace
}  // namespace zlbuild
