// Recipients, header values, mailto encoding and the Date header.
#include "reporter/send/mail_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zentralog {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both ';' and ',' separate addresses. Spaces around each piece are trimmed and empty pieces are
// dropped, so a text of only separators and spaces gives an empty list.
TEST(SplitAddresses, TrimsAndDropsEmptyPieces) {
  EXPECT_THAT(SplitAddresses(" a@x.test; b@x.test,, c@x.test "),
              ElementsAre("a@x.test", "b@x.test", "c@x.test"));
  EXPECT_THAT(SplitAddresses(""), IsEmpty());
  EXPECT_THAT(SplitAddresses(" ;, ;"), IsEmpty());
}

TEST(StripControls, RunsOfControlsBecomeOneSpace) {
  EXPECT_EQ(StripControls("Erro\r\n\tgrave"), "Erro grave");
  // The literal is split so the hex escape stops after 01 instead of taking the following a as
  // another hex digit. Each lone control character then becomes one space.
  EXPECT_EQ(StripControls("\x01"
                          "a\x1f"),
            " a ");
  // The bytes of a UTF-8 text are not control characters and pass unchanged.
  EXPECT_EQ(StripControls("Especificação"), "Especificação");
}

TEST(MailtoEncode, KeepsLettersDigitsHyphenAndHighBytes) {
  EXPECT_EQ(MailtoEncode("Erro no pH-7"), "Erro%20no%20pH-7");
  EXPECT_EQ(MailtoEncode("a\r\nb&c=d?e%"), "a%0D%0Ab%26c%3Dd%3Fe%25");
  EXPECT_EQ(MailtoEncode("ção"), "ção");
  // Even _ . and ~, which URLs often leave plain, are percent-encoded here.
  EXPECT_EQ(MailtoEncode("_.~"), "%5F%2E%7E");
}

TEST(FormatMailDate, ZonesInWholeHours) {
  // tm fields count years from 1900 and months from 0, so these fields set Sunday, 3 March 2024,
  // 09:05:07.
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 3;
  local.tm_wday = 0;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  // Half-hour offsets land on a whole hour: 19800 s (5.5 h) gives +0600, 16200 s (4.5 h) gives
  // +0400, and -12600 s (-3.5 h) gives -0400.
  const struct {
    long offset;
    const char* zone;
  } cases[] = {
      {0, "+0000"},          {3600, "+0100"},  {-3 * 3600, "-0300"}, {10 * 3600, "+1000"},
      {-10 * 3600, "-1000"}, {19800, "+0600"}, {16200, "+0400"},     {-12600, "-0400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(FormatMailDate(local, c.offset), std::string("Sun, 3 Mar 2024 09:05:07 ") + c.zone);
  }
}

TEST(FormatMailDate, LocalTimeNamesTheDay) {
  // 2024-12-31 23:59:59 UTC was a Tuesday; in any zone the text names a day and month.
  const std::string text = FormatMailDate(std::time_t{1735689599});
  // The regex accepts both sides of midnight, because the test machine's local zone decides the
  // date.
  EXPECT_THAT(text, ::testing::MatchesRegex(
                        "(Tue|Wed), (31 Dec 2024|1 Jan 2025) [0-9]{2}:[0-9]{2}:59 [+-][0-9]{4}"));
}

}  // namespace
}  // namespace zentralog
