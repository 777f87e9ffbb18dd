// Command-line addresses of the zlog subcommands.
#include "hex_address.h"

#include <gtest/gtest.h>

#include <utility>

namespace zlog {
namespace {

// The 0x or 0X prefix is optional and hex digits may be either case. Empty text, a bare prefix, a
// non-hex digit, or 17 digits (more than 64 bits) give no address.
TEST(HexAddress, ParsesAddresses) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"0x1a2B", 0x1A2B},    {"1a2b", 0x1A2B},
      {"0X10", 0x10},        {"FFFFFFFFFFFFFFFF", ~0ull},
      {"", std::nullopt},    {"0x", std::nullopt},
      {"12g", std::nullopt}, {"1FFFFFFFFFFFFFFFF", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseAddress(text), expected);
  }
}

}  // namespace
}  // namespace zlog
