/*
 * Checks the case-insensitive equality and prefix tests on plain and UTF-8 names, where only the
 * ASCII letters are folded.
 */
#include "reporter/support/ascii_case.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

TEST(AsciiCase, ComparesNamesIgnoringCase) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
    bool aStartsWithB;
  };
  // A longer prefix never matches, and the empty strings match both ways. The accented capitals
  // are different bytes, so they do not match the lower-case forms.
  const Case cases[] = {
      {"libFoo.so.1", "LIBFOO.SO.1", true, true},
      {"Unit1", "unit1", true, true},
      {"Unit1.TForm1", "UNIT1", false, true},
      {"Unit", "Unit1", false, false},
      {"Unit2", "Unit1", false, false},
      {"", "", true, true},
      {"Ação", "AçãO", true, true},
      {"Ação", "AÇÃO", false, false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal);
    EXPECT_EQ(startsWithIgnoringCase(c.a, c.b), c.aStartsWithB);
  }
}

}  // namespace
}  // namespace zentralog
