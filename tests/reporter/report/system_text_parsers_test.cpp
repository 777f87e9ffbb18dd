// The parsers of the system's text files, fed with recorded texts.
#include "reporter/report/system_text_parsers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zentralog {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Values are given in kB and are multiplied by 1024. A value that is not a number, or a key that
// only begins with "MemTotal", leaves the figure at zero.
TEST(ParseMemInfo, TotalAndAvailable) {
  const MemoryFigures figures = parseMemInfo(
      "MemTotal:        8049668 kB\n"
      "MemFree:          512000 kB\n"
      "MemAvailable:    3041220 kB\n"
      "Buffers:          100000 kB\n");
  EXPECT_EQ(figures.total, 8049668ULL * 1024);
  EXPECT_EQ(figures.available, 3041220ULL * 1024);
  const MemoryFigures damaged = parseMemInfo("MemTotal: lots\nMemTotalX: 5 kB\n");
  EXPECT_EQ(damaged.total, 0U);
  EXPECT_EQ(damaged.available, 0U);
}

// The first processor's model name is taken, with its trailing spaces trimmed. Without a model
// name, the vendor_id is used. An empty model name with no vendor gives "Unknown processor", as
// does empty input.
TEST(ParseProcessorName, ModelThenVendor) {
  EXPECT_EQ(parseProcessorName("processor\t: 0\n"
                               "vendor_id\t: GenuineIntel\n"
                               "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz  \n"
                               "processor\t: 1\n"
                               "model name\t: Other\n"),
            "Intel(R) Xeon(R) CPU @ 2.20GHz");
  EXPECT_EQ(parseProcessorName("processor\t: 0\nvendor_id\t: AuthenticAMD\n"), "AuthenticAMD");
  EXPECT_EQ(parseProcessorName("processor\t: 0\nmodel name\t:\n"), "Unknown processor");
  EXPECT_EQ(parseProcessorName(""), "Unknown processor");
}

// Only the first number is read, as seconds with a fraction: 350735.47 s → 350735470 ms. Empty or
// non-numeric text gives no value.
TEST(ParseUptime, SecondsToMilliseconds) {
  EXPECT_EQ(parseUptime("350735.47 234388.90\n"), std::chrono::milliseconds(350735470));
  EXPECT_EQ(parseUptime("120.00 1.00"), std::chrono::milliseconds(120000));
  EXPECT_EQ(parseUptime(""), std::nullopt);
  EXPECT_EQ(parseUptime("abc"), std::nullopt);
}

// The value may be in double quotes, single quotes or no quotes, and backslash-escaped quotes are
// unescaped. A file without PRETTY_NAME gives an empty text.
TEST(ParsePrettyName, QuotedAndPlain) {
  EXPECT_EQ(parsePrettyName("NAME=\"Debian GNU/Linux\"\n"
                            "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                            "VERSION_ID=\"12\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(parsePrettyName("PRETTY_NAME=Plain\n"), "Plain");
  EXPECT_EQ(parsePrettyName("PRETTY_NAME='Say \\\"hi\\\"'\n"), "Say \"hi\"");
  EXPECT_EQ(parsePrettyName("NAME=x\n"), "");
}

// The route table's hex addresses are in little-endian byte order: 0100A8C0 read byte by byte from
// the end is C0 A8 00 01, or 192.168.0.1. Only rows with destination 00000000 are default routes.
// For wlan0 only the first of its two defaults is kept, which here is also the one with the lower
// metric. The header row and the short line are skipped.
TEST(ParseDefaultGateways, DefaultRoutesOnly) {
  const auto gateways = parseDefaultGateways(
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
      "wlan0\t00000000\t0101000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      "wlan0\t00000000\t0201000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n"
      "broken\n");
  EXPECT_THAT(gateways, ElementsAre(Pair("eth0", "192.168.0.1"), Pair("wlan0", "10.0.1.1")));
}

// Only valid IPv4 name servers are kept, in file order. An IPv6 address, an octet above 255, a
// bare "nameserver" keyword and other lines are dropped, and a trailing comment is cut off.
TEST(ParseNameServers, Ipv4InOrder) {
  EXPECT_THAT(parseNameServers("# generated\n"
                               "search lab.example\n"
                               "nameserver 10.0.0.2\n"
                               "nameserver fe80::1\n"
                               "nameserver   8.8.8.8  # comment\n"
                               "nameserver 999.1.1.1\n"
                               "nameserver\n"),
              ElementsAre("10.0.0.2", "8.8.8.8"));
}

// CapEff 0000020000000401 has bits 0, 10 and 41 set (0x401 plus 0x200 in the upper 32 bits). When
// the given last-capability text is empty or not accepted, as with 99, the highest bit of CapBnd
// 0x403, which is 10, is used instead. The list covers numbers 0 to the last, inclusive (42
// entries), and a number with no known name shows as CAP_n. A CapEff that is not hex makes the
// whole parse fail.
TEST(ParseCapabilities, EveryCapabilityWithItsEffectiveFlag) {
  const auto sets = parseCapabilities(
      "Name:\tprog\nCapInh:\t0000000000000000\nCapPrm:\t0000000000000003\n"
      "CapEff:\t0000020000000401\nCapBnd:\t0000000000000403\n");
  ASSERT_TRUE(sets);
  EXPECT_EQ(lastCapability("41\n", *sets), 41U);
  EXPECT_EQ(lastCapability("", *sets), 10U) << "the bounding set's highest";
  EXPECT_EQ(lastCapability("99", *sets), 10U);
  const std::vector<ReportPrivilege> privileges = privilegesOf(sets->effective, 41);
  ASSERT_EQ(privileges.size(), 42U);
  EXPECT_EQ(privileges[0].name, "CAP_CHOWN");
  EXPECT_TRUE(privileges[0].enabled);
  EXPECT_EQ(privileges[1].name, "CAP_DAC_OVERRIDE");
  EXPECT_FALSE(privileges[1].enabled);
  EXPECT_EQ(privileges[10].name, "CAP_NET_BIND_SERVICE");
  EXPECT_TRUE(privileges[10].enabled);
  EXPECT_EQ(privileges[40].name, "CAP_CHECKPOINT_RESTORE");
  EXPECT_FALSE(privileges[40].enabled);
  EXPECT_EQ(privileges[41].name, "CAP_41");
  EXPECT_TRUE(privileges[41].enabled);
  EXPECT_EQ(parseCapabilities("CapEff:\tzz\nCapBnd:\t1\n"), std::nullopt);
}

// The name runs from the first "(" to the last ")", so the parentheses inside it survive. After
// the name, field 19 is nice (−5), field 20 is threads (7) and field 24 is resident pages (812).
// The policy field is 2, a real-time policy. The all-ones field must not stop the parse.
TEST(ParseProcessStat, Fields) {
  const auto stat = parseProcessStat(
      "1234 (my (odd) prog) S 1 1234 1234 0 -1 4194560 500 0 0 0 10 5 0 0 20 -5 7 0 "
      "12345 2000000 812 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 1 0 2 0 0 0\n");
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->name, "my (odd) prog");
  EXPECT_EQ(stat->nice, -5);
  EXPECT_EQ(stat->threads, 7U);
  EXPECT_EQ(stat->residentPages, 812U);
  EXPECT_TRUE(stat->realTime);
  // A line that ends before the needed fields gives no value.
  EXPECT_EQ(parseProcessStat("1234 (short) S 1 2 3"), std::nullopt);
  EXPECT_EQ(parseProcessStat("garbage"), std::nullopt);
  EXPECT_EQ(parseProcessStat(""), std::nullopt);
}

// The full name is the GECOS text before the first comma. The user default printer is the value of
// the "Default" line, instance suffix included. The server's default comes from the
// <DefaultPrinter> tag, even when its ">" is missing. FileVersion may be quoted or bare, and a
// trailing CR is trimmed. For a locale, the language comes from the code before "_" and the
// codeset from between "." and "@". C and POSIX give no language.
TEST(SmallParsers, GecosPrinterLocale) {
  EXPECT_EQ(gecosFullName("Maria Silva,Lab 2,555-1234,"), "Maria Silva");
  EXPECT_EQ(gecosFullName(""), "");
  EXPECT_EQ(parseDefaultPrinter("Dest Other\nDefault Lab_Printer/duplex\n"), "Lab_Printer/duplex");
  EXPECT_EQ(parseDefaultPrinter("Dest Other\n"), "");
  EXPECT_EQ(parseServerDefaultPrinter("# written by the server\n<Printer Other>\n</Printer>\n"
                                      "<DefaultPrinter Lab_Printer>\nState Idle\n"),
            "Lab_Printer");
  EXPECT_EQ(parseServerDefaultPrinter("<Printer Other>\n</Printer>\n"), "");
  EXPECT_EQ(parseServerDefaultPrinter("<DefaultPrinter Cut"), "Cut");
  EXPECT_EQ(parsePpdFileVersion("*PPD-Adobe: \"4.3\"\n*FileVersion: \"1.2.3\"\n"), "1.2.3");
  EXPECT_EQ(parsePpdFileVersion("*FileVersion:  2.0 \r\n"), "2.0");
  EXPECT_EQ(parsePpdFileVersion("*PPD-Adobe: \"4.3\"\n"), "");
  struct Case {
    const char* locale;
    const char* language;
    const char* codeset;
  };
  const Case cases[] = {
      {"pt_BR.UTF-8", "Portuguese", "UTF-8"},
      {"de_DE.ISO-8859-15@euro", "German", "ISO-8859-15"},
      {"en_US", "English", ""},
      {"C.UTF-8", "", "UTF-8"},
      {"POSIX", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const LocaleNames names = parseLocaleName(c.locale);
    EXPECT_EQ(names.language, c.language);
    EXPECT_EQ(names.codeset, c.codeset);
  }
}

}  // namespace
}  // namespace zentralog
