/*
 * Checks that formatHex writes upper-case hex digits, zero-padded on the left to at least `digits`
 * places. A wider value is never cut. Zero at width 0 still gives one digit, and the top bit of a
 * 64-bit value is kept.
 */
#include "reporter/support/format_hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zentralog {
namespace {

TEST(FormatHex, PadsToTheWidthAndNeverCuts) {
  struct Case {
    std::uint64_t value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0"},
      {0, 1, "0"},
      {0, 2, "00"},
      {0xF, 1, "F"},
      {0x10, 1, "10"},  // wider than asked: all digits stay
      {0xAB, 2, "AB"},
      {0xABC, 16, "0000000000000ABC"},
      {0x1234, 4, "1234"},
      {0xFFFF, 4, "FFFF"},
      {0x10000, 4, "10000"},
      {0xDEADBEEF, 8, "DEADBEEF"},
      {0xFFFF'FFFF'FFFF'FFFFULL, 16, "FFFFFFFFFFFFFFFF"},
      {0x8000'0000'0000'0000ULL, 1, "8000000000000000"},
      {0x1F, 20, "0000000000000000001F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatHex(c.value, c.digits), c.text);
  }
}

}  // namespace
}  // namespace zentralog
