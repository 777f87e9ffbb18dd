// Log file names, the environment references of option texts and the main module's options.
#include "reporter/config/log_file_name.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "reporter/config/current_options.h"
#include "reporter/config/environment_expansion.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_errors.h"
#include "reporter/config/zentra_module_options.h"

namespace zentralog {
namespace {

// The parts are module path, log location, computer-name flag, computer name and state folder. A
// location ending in .elf, in any case, is kept as the name. Otherwise the module's base name
// loses only its last extension (prog.so.1 gives prog.so), gains .elf, and goes into the location
// or the state folder. The computer name is cut to 15 characters (a, nine reserved signs, then
// bcdef), and each reserved sign becomes an underscore.
TEST(ComposeLogFileName, Rules) {
  struct Case {
    const char* name;
    LogFileNameParts parts;
    const char* expected;
  };
  const Case cases[] = {
      {"location names an .elf file in any case",
       {"/opt/app/prog", "/logs/app.Elf", false, "", "/state"},
       "/logs/app.Elf"},
      {"location is a folder", {"/opt/app/prog", "/logs", false, "", "/state"}, "/logs/prog.elf"},
      {"folder with its slash", {"/opt/app/prog.bin", "/logs/", false, "", "/s"}, "/logs/prog.elf"},
      {"backslashes", {"/opt/prog", "C:\\Logs\\", false, "", "/s"}, "C:/Logs/prog.elf"},
      {"no location",
       {"/opt/app/prog.so.1", "", false, "", "/home/u/.local/state/ZentraLog"},
       "/home/u/.local/state/ZentraLog/prog.so.elf"},
      {"a dot in a folder is no extension",
       {"/opt/a.b/prog", "/l", false, "", "/s"},
       "/l/prog.elf"},
      {"computer name", {"/opt/prog", "/logs", true, "PC:01", "/s"}, "/logs/prog_PC_01.elf"},
      {"computer name cut and cleaned",
       {"/opt/prog", "/logs", true, "a\"*/:<>?\\|bcdefghijk", "/s"},
       "/logs/prog_a_________bcdef.elf"},
      {"computer name and an .elf location",
       {"/opt/prog", "/logs/x.ELF", true, "pc", "/s"},
       "/logs/x_pc.ELF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(composeLogFileName(c.parts), c.expected);
  }
}

// An absolute XDG_STATE_HOME holds the ZentraLog folder, while a relative one falls back to
// HOME/.local/state. A non-empty argument names the module in place of the constructor's path. The
// variables stay set for later tests in the process.
TEST(TZentraModuleOptions, LogFileNameUsesTheStateFolder) {
  setenv("XDG_STATE_HOME", "/var/state-test", 1);
  TZentraModuleOptions options("/opt/app/especificacoes", false);
  EXPECT_EQ(options.LogFileName(""), "/var/state-test/ZentraLog/especificacoes.elf");
  EXPECT_EQ(options.LogFileName("/usr/lib/libx.so"), "/var/state-test/ZentraLog/libx.elf");
  setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
  setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(options.LogFileName(""), "/home/tester/.local/state/ZentraLog/especificacoes.elf");
  options.SetLogLocation("/logs");
  options.SetReportFlags(options.ReportFlags() |
                         (1U << static_cast<unsigned>(ReportFlag::kComputerNameInLogName)));
  // The computer name differs between machines, so only the prefix is checked: rfind from position
  // 0 returns 0 only when the name starts with it.
  EXPECT_EQ(options.LogFileName("").rfind("/logs/especificacoes_", 0), 0u);
}

// An unset reference stays as written, and its closing percent sign then opens the next reference,
// so %ZL_TEST_UNSET%ZL_TEST_A% keeps the first name and expands the second. The last text is 23
// bytes, 11 + NUL + 11, and only the part before the NUL comes back.
TEST(ExpandEnvironmentReferences, Cases) {
  setenv("ZL_TEST_A", "alpha", 1);
  unsetenv("ZL_TEST_UNSET");
  struct Case {
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"%ZL_TEST_A%/log", "alpha/log"},
      {"x%ZL_TEST_A%%ZL_TEST_A%y", "xalphaalphay"},
      {"%ZL_TEST_UNSET%", "%ZL_TEST_UNSET%"},
      {"%ZL_TEST_UNSET%ZL_TEST_A%", "%ZL_TEST_UNSETalpha"},
      {"100%", "100%"},
      {"%%", "%%"},
      {std::string("%ZL_TEST_A%\0%ZL_TEST_A%", 23), "alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(expandEnvironmentReferences(c.text), c.expected);
  }
}

TEST(CurrentZentraLogOptions, NeedsTheMainModule) {
  setMainModuleOptions(nullptr);
  try {
    CurrentZentraLogOptions();
    FAIL() << "no error raised";
  } catch (const EAssertionFailed& error) {
    EXPECT_STREQ(error.what(),
                 "\r\nCannot use 'CurrentZentraLogOptions' function without activate ZentraLog."
                 "\r\nTo activate ZentraLog use the new IDE \"Project/ZentraLog Options...\" "
                 "menu.");
  }
  TZentraModuleOptionsEx main("/opt/prog", false, 0x400000, true);
  setMainModuleOptions(&main);
  // Comparing addresses shows the function returns the registered object itself, not a copy.
  EXPECT_EQ(&CurrentZentraLogOptions(), &main);
  // The registered object lives on this test's stack, so it is unregistered before the test ends.
  setMainModuleOptions(nullptr);
}

}  // namespace
}  // namespace zentralog
