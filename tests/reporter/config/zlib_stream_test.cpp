// Unpacking zlib streams: whole, and a counted run of bytes unpacked in place.
#include "reporter/config/zlib_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentralog {
namespace {

// A count and `present` bytes: varied ones that do not pack to nothing, so that a misplaced
// piece shows, or (`repeated`) one value that packs a thousandfold.
std::vector<std::uint8_t> countedBytes(std::uint32_t count, std::size_t present,
                                       bool repeated = false) {
  // The first four bytes hold the count in little-endian order; the data bytes follow.
  std::vector<std::uint8_t> bytes = {
      static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
      static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < present; ++i) {
    // A linear congruential step with a fixed seed, so each run gives the same varied bytes. Its
    // top byte is used.
    state = state * 1103515245 + 12345;
    bytes.push_back(repeated ? 0x5A : static_cast<std::uint8_t>(state >> 24));
  }
  return bytes;
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t count) {
  // The caller must keep from + count within bytes; no bounds are checked here.
  return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count)};
}

TEST(ZlibStream, CountedBytesAreUnpackedOrRefused) {
  // Traced: 3 MiB + 17 bytes, large enough that the output buffer has to grow several times while
  // unpacking.
  constexpr std::size_t kLarge = 3 * 1024 * 1024 + 17;  // several steps of growth
  struct Case {
    const char* name;
    std::vector<std::uint8_t> unpacked;
    std::size_t limit;
    bool readable;
  };
  // A counted read works when the counted bytes are all present and the whole unpacked stream fits
  // the limit.
  const Case cases[] = {
      {"nothing counted", countedBytes(0, 0), kMaxUnpackedSize, true},
      {"exactly the counted bytes", countedBytes(5, 5), kMaxUnpackedSize, true},
      {"bytes after the counted ones", countedBytes(5, 40000), kMaxUnpackedSize, true},
      {"large", countedBytes(kLarge, kLarge), kMaxUnpackedSize, true},
      {"packed a thousandfold", countedBytes(kLarge, kLarge, true), kMaxUnpackedSize, true},
      {"packed a thousandfold, bytes after the counted ones",
       countedBytes(kLarge - 100, kLarge, true), kMaxUnpackedSize, true},
      {"packed a thousandfold, fewer bytes than counted", countedBytes(kLarge, kLarge - 1, true),
       kMaxUnpackedSize, false},
      {"fewer bytes than counted", countedBytes(9, 5), kMaxUnpackedSize, false},
      {"large count, few bytes", countedBytes(0xFFFFFFF0U, 100), kMaxUnpackedSize, false},
      {"no whole count", {7, 0, 0}, kMaxUnpackedSize, false},
      {"empty", {}, kMaxUnpackedSize, false},
      {"stream at the limit", countedBytes(5, 8), 12, true},
      {"stream beyond the limit", countedBytes(5, 8), 11, false},
      {"count beyond the limit", countedBytes(20, 20), 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> packed = packZlib(c.unpacked);
    const std::optional<std::vector<std::uint8_t>> counted = unpackZlibCounted(packed, c.limit);
    ASSERT_EQ(counted.has_value(), c.readable);
    if (counted) {
      // The count is rebuilt little-endian. The top byte is widened before its shift, so a value
      // of 0x80 or more cannot overflow int.
      const std::size_t count = c.unpacked[0] | c.unpacked[1] << 8 | c.unpacked[2] << 16 |
                                static_cast<std::size_t>(c.unpacked[3]) << 24;
      EXPECT_TRUE(*counted == slice(c.unpacked, 4, count));
    }
    const std::optional<std::vector<std::uint8_t>> whole = unpackZlib(packed, c.limit);
    // A whole read depends only on size against the limit. "empty" and "no whole count" still
    // unpack as a whole, even though their counted read fails.
    ASSERT_EQ(whole.has_value(), c.unpacked.size() <= c.limit);
    if (whole) {
      EXPECT_TRUE(*whole == c.unpacked);
    }
  }
}

TEST(ZlibStream, DamagedFramingIsRefused) {
  const std::vector<std::uint8_t> unpacked = countedBytes(300000, 300000);
  const std::vector<std::uint8_t> packed = packZlib(unpacked);
  std::vector<std::uint8_t> followed = packed;
  // Even one zero byte after the complete stream makes both reads fail.
  followed.push_back(0);
  std::vector<std::uint8_t> badChecksum = packed;
  // The last byte belongs to zlib's Adler-32 trailer, so flipping a bit there breaks the checksum
  // while the deflate data stays intact.
  badChecksum.back() ^= 0x01;
  // The cuts go from one byte short, through half, down to the 2-byte header alone and to nothing.
  const std::vector<std::uint8_t> truncations[] = {slice(packed, 0, packed.size() - 1),
                                                   slice(packed, 0, packed.size() / 2),
                                                   slice(packed, 0, 2),
                                                   {}};
  for (const auto& bytes : {followed, badChecksum}) {
    // These calls use the default limit.
    EXPECT_FALSE(unpackZlibCounted(bytes));
    EXPECT_FALSE(unpackZlib(bytes));
  }
  for (const auto& bytes : truncations) {
    SCOPED_TRACE(bytes.size());
    EXPECT_FALSE(unpackZlibCounted(bytes));
    EXPECT_FALSE(unpackZlib(bytes));
  }
}

}  // namespace
}  // namespace zentralog
