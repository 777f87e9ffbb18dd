// The value formatters of the bug report and the section formatter.
#include "reporter/report/report_formatters.h"

#include <gtest/gtest.h>

#include <string>

#include "reporter/report/log_item.h"
#include "reporter/report/report_sections.h"

namespace zentralog {
namespace {

using std::chrono::milliseconds;

// The date is given field by field, and the expected texts show which field is which: 2026, 12, 8
// print as "8 Dec 2026", weekday 2 prints as Tue and 0 as Sun, and 11, 20, 27 print as the time.
// The offset in seconds is rounded to whole hours, and a half hour goes to the even hour: +5.5 h
// gives +0600, +4.5 h gives +0400 and −3.5 h gives −0400. An offset of −1200 s is a third of an
// hour, so it rounds to zero and prints with a plus sign.
TEST(FormatDateTime, OffsetInWholeHours) {
  struct Case {
    int offsetSeconds;
    const char* expected;
  };
  const Case cases[] = {
      {3600, "Tue, 8 Dec 2026 11:20:27 +0100"},
      {5 * 3600 + 1800, "Tue, 8 Dec 2026 11:20:27 +0600"},  // a tie goes to the even hour
      {4 * 3600 + 1800, "Tue, 8 Dec 2026 11:20:27 +0400"},
      {-(3 * 3600 + 1800), "Tue, 8 Dec 2026 11:20:27 -0400"},
      {-5 * 3600, "Tue, 8 Dec 2026 11:20:27 -0500"},
      {10 * 3600, "Tue, 8 Dec 2026 11:20:27 +1000"},
      {0, "Tue, 8 Dec 2026 11:20:27 +0000"},
      {-1200, "Tue, 8 Dec 2026 11:20:27 +0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetSeconds);
    // Only the offset changes between cases, so any difference in the output comes from the offset
    // rounding.
    EXPECT_EQ(formatDateTime({2026, 12, 8, 2, 11, 20, 27, c.offsetSeconds}), c.expected);
  }
  // The day of the month is not padded ("8" above, "31" here), while hour, minute and second
  // always get two digits.
  EXPECT_EQ(formatDateTime({2027, 1, 31, 0, 7, 5, 9, 0}), "Sun, 31 Jan 2027 07:05:09 +0000");
  // The file form pads the month and day, uses dashes and leaves out the weekday and the offset.
  EXPECT_EQ(formatFileTime({2027, 1, 31, 0, 7, 5, 9, 0}), "2027-01-31 07:05:09");
}

// The milliseconds are cut down to whole seconds, so 999 gives 0, and then split into days, hours,
// minutes and seconds. Days, hours and minutes that are zero are left out wherever they fall, but
// the seconds are always shown. The singular is used for 0 and 1, as in "0 second" and "1 hour".
TEST(FormatDuration, UnitsAndPlurals) {
  struct Case {
    long long ms;
    const char* expected;
  };
  // For example, (3 × 86400 + 59) × 1000 + 999 ms is cut to 259259 s, which is 3 days and 59 s;
  // the zero hours and zero minutes between them are skipped.
  const Case cases[] = {
      {0, "0 second"},
      {999, "0 second"},
      {1000, "1 second"},
      {2 * 60 * 1000, "2 minutes, 0 second"},
      {(86400 + 2 * 3600 + 5 * 60) * 1000LL, "1 day, 2 hours, 5 minutes, 0 second"},
      {(3 * 86400 + 59) * 1000LL + 999, "3 days, 59 seconds"},
      {3600 * 1000 + 60 * 1000 + 1000, "1 hour, 1 minute, 1 second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(formatDuration(milliseconds(c.ms)), c.expected);
  }
}

TEST(FormatSizes, RoundedHalfToEven) {
  EXPECT_EQ(formatKilobytes(0), "");
  EXPECT_EQ(formatKilobytes(512), "0 Kb");
  EXPECT_EQ(formatKilobytes(513), "1 Kb");
  EXPECT_EQ(formatKilobytes(1536), "2 Kb");
  EXPECT_EQ(formatKilobytes(2560), "2 Kb");
  // 3.5 MiB rounds up to 4 and 2.5 MiB rounds down to 2, because both go to the even neighbour.
  EXPECT_EQ(formatMegabytes(3 * 1048576 + 524288), "4 Mb");
  EXPECT_EQ(formatMegabytes(2 * 1048576 + 524288), "2 Mb");
  EXPECT_EQ(formatMegabytes(0), "0 Mb");
  const std::uint64_t gib = 1073741824;
  EXPECT_EQ(formatGigabytes(2 * gib, ","), "2 Gb");
  // 1.5 GiB prints with the given comma and one decimal, and 1.25 GiB prints with two decimals.
  EXPECT_EQ(formatGigabytes(gib + gib / 2, ","), "1,5 Gb");
  EXPECT_EQ(formatGigabytes(gib + gib / 4, "."), "1.25 Gb");
  // 1073741 bytes is about 0.001 GiB, which prints as a plain 0 with no fraction.
  EXPECT_EQ(formatGigabytes(gib / 1000, "."), "0 Gb");
  EXPECT_EQ(formatCountOrUnknown(0), "??");
  EXPECT_EQ(formatCountOrUnknown(17), "17");
}

// Each octet of an address is padded to three digits, and an empty address becomes all zeros. A
// run of line breaks and a tab becomes one space, and a trailing control byte becomes a space as
// well. Paths are split at the last slash. A file at the root has "/" as its folder, and a name
// with no slash has an empty folder.
TEST(FormatTexts, AddressesAndLines) {
  EXPECT_EQ(formatIpAddress("10.0.0.1"), "010.000.000.001");
  EXPECT_EQ(formatIpAddress("192.168.100.254"), "192.168.100.254");
  EXPECT_EQ(formatIpAddress(""), "000.000.000.000");
  EXPECT_EQ(singleLine("a\r\n\tb\x01"), "a b ");
  EXPECT_EQ(fileNameOf("/usr/lib/libc.so.6"), "libc.so.6");
  EXPECT_EQ(folderOf("/usr/lib/libc.so.6"), "/usr/lib");
  EXPECT_EQ(folderOf("/init"), "/");
  EXPECT_EQ(folderOf("name"), "");
  // A name that does not start with a slash is kept whole even though it holds a slash, so a
  // kernel thread's name is not split into a folder and a file.
  EXPECT_EQ(fileNameOf("kworker/0:1-events"), "kworker/0:1-events");
  EXPECT_EQ(folderOf("kworker/0:1-events"), "");
}

// Both the faulting address and the accessed address print as 16 uppercase hex digits. The "in
// module" clause appears only when a module name is given. The boolean picks Write (true) or Read
// (false).
TEST(AccessViolationMessage, WithAndWithoutModule) {
  EXPECT_EQ(accessViolationMessage(0x401A2B, "especificacoes", false, 0x10),
            "Access violation at address 0000000000401A2B in module 'especificacoes'. Read of "
            "address 0000000000000010");
  EXPECT_EQ(accessViolationMessage(0x7F0000000001, "", true, 0),
            "Access violation at address 00007F0000000001. Write of address 0000000000000000");
}

// The real-time flag wins whatever the nice value is. Otherwise nice −20 to −10 is High, −9 to −1
// is Above-Normal, 0 is Normal, 1 to 9 is Below-Normal, and 10 and above is Low.
TEST(PriorityClassOfNice, NamesOfTheClasses) {
  struct Case {
    int nice;
    bool realTime;
    const char* expected;
  };
  const Case cases[] = {
      {0, true, "Real-Time"},      {-20, false, "High"},        {-10, false, "High"},
      {-9, false, "Above-Normal"}, {-1, false, "Above-Normal"}, {0, false, "Normal"},
      {1, false, "Below-Normal"},  {9, false, "Below-Normal"},  {10, false, "Low"},
      {19, false, "Low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nice);
    EXPECT_EQ(priorityName(priorityClassOfNice(c.nice, c.realTime)), c.expected);
  }
  // A class number that priorityName does not know, such as 7, gives an empty name instead of
  // failing.
  EXPECT_EQ(priorityName(7), "");
}

// Sections are numbered from the constructor's number plus one, and fields as section.field. A
// hidden field or hidden section still uses up its number. Labels are padded to the longest label
// in their section, and the dashed rule is as long as the longest rendered line. Sections are
// separated by one blank line. In the first case, "  1.1 " (6) + 16 padded label + ": " (2) + a
// 30-character date = 54 dashes.
TEST(TLogItem, Rendering) {
  struct Field {
    const char* label;
    const char* value;
    bool visible;
  };
  struct Section {
    const char* title;
    std::vector<Field> fields;
  };
  struct Case {
    const char* name;
    int first;
    std::vector<Section> sections;
    std::string expected;
  };
  // In the third case, "  5.1 Note      : one:_a" is 24 characters and sets the rule. The space
  // after a colon inside a value becomes an underscore. An empty value line becomes ".".
  // Continuation lines are indented 18 spaces, so they start under the value. A trailing CRLF in
  // "P1\r\n" adds no extra line. In the empty-label case, "  8.1 : steps" is 13 characters, more
  // than the title, so the rule is 13 dashes.
  const Case cases[] = {
      {"aligned fields under a rule as long as the longest line",
       0,
       {{"Application",
         {{"Start Date", "Tue, 8 Dec 2026 11:20:27 +0100", true},
          {"Name/Description", "Program.exe", true}}}},
       "Application:\r\n" + std::string(54, '-') +
           "\r\n"
           "  1.1 Start Date      : Tue, 8 Dec 2026 11:20:27 +0100\r\n"
           "  1.2 Name/Description: Program.exe\r\n"},
      {"hidden fields keep their numbers; a section without visible fields disappears",
       0,
       {{"A", {{"One", "1", true}, {"Two", "2", false}, {"Three", "3", true}}},
        {"Hidden", {{"X", "x", false}}},
        {"C", {{"Long label", "", true}}},
        {"Also hidden", {{"Y", "y", false}}}},
       "A:\r\n" + std::string(14, '-') +
           "\r\n"
           "  1.1 One  : 1\r\n"
           "  1.3 Three: 3\r\n"
           "\r\n"
           "C:\r\n" +
           std::string(18, '-') +
           "\r\n"
           "  3.1 Long label: \r\n"},
      {"multi-line values: colons marked, blank lines as dots, continuation under the value",
       4,
       {{"S", {{"Note", "one: a\r\n\r\nthree", true}, {"Privileges", "P1\r\n", true}}}},
       "S:\r\n" + std::string(24, '-') +
           "\r\n"
           "  5.1 Note      : one:_a\r\n"
           "                  .\r\n"
           "                  three\r\n"
           "  5.2 Privileges: P1\r\n"},
      {"empty label",
       7,
       {{"Request", {{"", "steps", true}}}},
       "Request:\r\n" + std::string(13, '-') + "\r\n  8.1 : steps\r\n"},
      {"nothing visible", 0, {{"A", {{"One", "1", false}}}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor's argument is the number before the first section: 4 makes the first section
    // 5, and 7 makes it 8.
    TLogItem item(c.first);
    for (const Section& section : c.sections) {
      item.AddHeader(section.title);
      for (const Field& field : section.fields) {
        item.AddField(field.label, field.value, field.visible);
      }
    }
    EXPECT_EQ(item.Render(), c.expected);
  }
}

// Names are padded to 31 characters before " - ON" or " - OFF", and a longer name is kept whole
// instead of being cut. When the text is a field value, continuation lines count toward the rule:
// 18 spaces of indent + 34-character name + " - ON" = 57 dashes.
TEST(FormatPrivileges, NamesPaddedTo31) {
  const std::string text = formatPrivileges({{"CAP_CHOWN", true},
                                             {"CAP_VERY_LONG_NAME_OF_31_CHARS_", false},
                                             {"CAP_NAME_LONGER_THAN_31_CHARACTERS", true}});
  EXPECT_EQ(text,
            "CAP_CHOWN                       - ON\r\n"
            "CAP_VERY_LONG_NAME_OF_31_CHARS_ - OFF\r\n"
            "CAP_NAME_LONGER_THAN_31_CHARACTERS - ON\r\n");
  // 2 here makes the single section number 3.
  TLogItem item(2);
  item.AddHeader("User");
  item.AddField("ID", "root", true);
  item.AddField("Privileges", text, true);
  EXPECT_EQ(item.Render(), "User:\r\n" + std::string(57, '-') +
                               "\r\n"
                               "  3.1 ID        : root\r\n"
                               "  3.2 Privileges: CAP_CHOWN                       - ON\r\n"
                               "                  CAP_VERY_LONG_NAME_OF_31_CHARS_ - OFF\r\n"
                               "                  CAP_NAME_LONGER_THAN_31_CHARACTERS - ON\r\n");
}

// Each text joins one padded value per adapter with " - ". A missing gateway or a missing second
// DNS server becomes zeros, and DNS servers after the second are not shown. The DHCP column pads
// ON and OFF to the width of an address so the columns line up.
TEST(FormatNetwork, SixTexts) {
  const NetworkTexts texts = formatNetwork(std::vector<ReportAdapter>{
      {"10.0.0.5", "255.0.0.0", "10.0.0.1", {"10.0.0.1"}, true},
      {"192.168.1.9", "255.255.255.0", "", {"1.1.1.1", "8.8.8.8", "9.9.9.9"}, false}});
  EXPECT_EQ(texts.addresses, "010.000.000.005 - 192.168.001.009");
  EXPECT_EQ(texts.masks, "255.000.000.000 - 255.255.255.000");
  EXPECT_EQ(texts.gateways, "010.000.000.001 - 000.000.000.000");
  EXPECT_EQ(texts.firstDns, "010.000.000.001 - 001.001.001.001");
  EXPECT_EQ(texts.secondDns, "000.000.000.000 - 008.008.008.008");
  EXPECT_EQ(texts.dhcp, "ON              - OFF            ");
  // With no adapter list at all, every text is empty, not a row of zero addresses.
  const NetworkTexts none = formatNetwork(std::nullopt);
  EXPECT_EQ(none.addresses, "");
  EXPECT_EQ(none.dhcp, "");
}

}  // namespace
}  // namespace zentralog
