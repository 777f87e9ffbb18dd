// Options as Name=Value text: the full listing reads back, values are checked, filters edit.
#include "tools/zlbuild/option_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scoped_temp_folder.h"
#include "tools/zlbuild/block_description.h"

namespace zlbuild {
namespace {

using zentralog::TZentraModuleOptions;

std::vector<std::uint8_t> streamOf(const TZentraModuleOptions& options) {
  std::vector<std::uint8_t> stream;
  options.SaveToStream(stream);
  return stream;
}

// Set options of many kinds so the listing's escaping must round-trip each one: a negative number,
// a 48-bit value, a port at its 65535 maximum, text with CR, LF, tab, backslash and byte 0x01, a
// filter whose strings hold '|' and '\', and a text with non-ASCII and '%'.
TEST(OptionFields, ListingOfChangedOptionsReadsBackIdentically) {
  TZentraModuleOptions source("", false);
  source.SetLeadByte(1);
  source.SetFreezeSeconds(-3);
  source.SetFreezeDetection(true);
  source.SetReportItems(0x123456789ABCULL);
  source.SetSmtpPort(65535);
  source.SetSpareByte(7);
  source.SetMailBody("line 1\r\nline 2\t\\ end\x01");
  source.Filters().Add({true, "std::map<int, int>|x", "a|b\\c", 2, 4, 1, 2});
  source.SetText(153, "é|%");
  source.SetLanguageName("Português");

  TZentraModuleOptions copy("", false);
  std::string error;
  // The line is split at its first '=' only, so any later '=' stays in the value and no option
  // name may hold one.
  for (const std::string& line : describeOptions(source)) {
    const std::size_t equals = line.find('=');
    ASSERT_TRUE(assignOption(copy, line.substr(0, equals), line.substr(equals + 1), error))
        << line << ": " << error;
  }
  // Comparing whole streams checks every stored field, not just the ones changed above, so a value
  // the listing drops or garbles shows up here.
  EXPECT_EQ(streamOf(copy), streamOf(source));
}

TEST(OptionFields, ListingShowsEveryStoredOptionOnce) {
  const TZentraModuleOptions options("", false);
  const std::vector<std::string> lines = describeOptions(options);
  // 52 stored options, 158 texts and the language name; the filter list is empty.
  EXPECT_EQ(lines.size(), 52u + 158u + 1u);
  // The listing order is fixed: LeadByte comes first and LanguageName last.
  EXPECT_EQ(lines.front(), "LeadByte=0");
  // ReportFlags is written in hex with a 0x prefix rather than in decimal.
  EXPECT_EQ(lines[2], "ReportFlags=0x30");
  EXPECT_EQ(lines.back(), "LanguageName=English");
}

// Each case fails one rule: an unknown name; a value one past its range (256 for a byte, 65536 for
// the port, 2^31 for a signed 32-bit value, 2^48 for ReportItems); a non-number or non-boolean; a
// bad or cut escape; a Text index past 0..157 or empty; a Filter index past the end of the empty
// list; an empty value for a filter that does not exist; or a filter with six fields instead of
// seven.
TEST(OptionFields, BadAssignmentsAreRefused) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"NoSuchOption", "1"},
      {"LeadByte", "256"},
      {"LeadByte", "-1"},
      {"SmtpPort", "65536"},
      {"SaveLog", "yes"},
      {"FreezeSeconds", "2147483648"},
      {"FreezeSeconds", "x"},
      {"ReportItems", "0x1000000000000"},
      {"MailTo", "bad\\q"},
      {"MailTo", "cut\\x4"},
      {"Text[158]", "x"},
      {"Text[]", "x"},
      {"Filter[1]", "1|0|0|0|0|E|"},
      {"Filter[0]", ""},
      {"Filter[0]", "1|0|0|0|E|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    TZentraModuleOptions options("", false);
    const std::vector<std::uint8_t> before = streamOf(options);
    std::string error;
    // A refused assignment must still give an error text and leave the options byte for byte as
    // they were.
    EXPECT_FALSE(assignOption(options, c.name, c.value, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(streamOf(options), before);
  }
}

// An index equal to Count appends a filter, a smaller index replaces one, and an empty value
// deletes one. The value order is flag|four numbers|class|message, so "0|2|3|1|2|ENew|msg" becomes
// {false, "ENew", "msg", 2, 3, 1, 2}. "false" is accepted as well as 0 and 1.
TEST(OptionFields, FiltersAreAddedReplacedAndDeleted) {
  TZentraModuleOptions options("", false);
  std::string error;
  ASSERT_TRUE(assignOption(options, "Filter[0]", "1|1|2|2|1|EAbort|", error)) << error;
  ASSERT_TRUE(assignOption(options, "Filter[1]", "false|0|0|0|0|EOther|m", error)) << error;
  ASSERT_TRUE(assignOption(options, "Filter[0]", "0|2|3|1|2|ENew|msg", error)) << error;
  ASSERT_EQ(options.Filters().Count(), 2u);
  EXPECT_EQ(options.Filters()[0],
            (zentralog::TZentraExceptionFilter{false, "ENew", "msg", 2, 3, 1, 2}));
  // Deleting index 0 shifts EOther down from index 1 to index 0.
  ASSERT_TRUE(assignOption(options, "Filter[0]", "", error)) << error;
  ASSERT_EQ(options.Filters().Count(), 1u);
  EXPECT_EQ(options.Filters()[0].FilterClassName, "EOther");
}

// Lines starting with '#' and blank lines are skipped, and both LF and CRLF line ends are read.
// Byte14 and Byte15 go into the block; the other names go into the options.
TEST(BlockDescription, FileSetsOptionsAndBlockBytes) {
  const zltest::ScopedTempFolder folder("option_fields");
  const std::string path =
      folder
          .write("description.txt",
                 "# shipped values\n\nLeadByte=1\r\nFreezeSeconds=0\nByte14=0x1E\nByte15=1\n")
          .string();
  TZentraModuleOptions options("", false);
  zentralog::ZentraOptionsBlock block;
  std::string error;
  ASSERT_TRUE(applyDescriptionFile(path, options, block, error)) << error;
  EXPECT_EQ(options.LeadByte(), 1);
  EXPECT_EQ(options.FreezeSeconds(), 0);
  EXPECT_EQ(block.leakSwitches, 0x1E);
  EXPECT_EQ(block.leakFromMainModule, 1);

  // 0x100 does not fit a byte, and a line with no '=' has no value.
  EXPECT_FALSE(assignSetting(options, block, "Byte14=0x100", error));
  EXPECT_FALSE(assignSetting(options, block, "LeadByte", error));
  folder.write("description.txt", "LeadByte=1\nSmtpPort=x\n");
  EXPECT_FALSE(applyDescriptionFile(path, options, block, error));
  // The error names the path and the 1-based line number, then the value and the option.
  EXPECT_EQ(error, path + ":2: bad value 'x' for SmtpPort");
}

}  // namespace
}  // namespace zlbuild
