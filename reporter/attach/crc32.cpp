/*
 * Builds the reflected CRC-32 table once and runs the byte-wise table-driven CRC over spans.
 */
#include "reporter/attach/crc32.h"

namespace zentralog {

const std::array<std::uint32_t, 256>& crc32Table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      }
      entries[n] = c;
    }
    return entries;
  }();
  return table;
}

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const auto& table = crc32Table();
  // Undoing the final complement lets a finished CRC be continued; a start value of 0 becomes the
  // all-ones register.
  std::uint32_t c = ~crc;
  for (const std::uint8_t byte : bytes) {
    c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  }
  return ~c;
}

}  // namespace zentralog
