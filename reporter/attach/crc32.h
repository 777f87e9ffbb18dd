// CRC-32 of zip and PNG: reflected polynomial 0xEDB88320, start value all ones, result
// complemented.
#ifndef REPORTER_ATTACH_CRC32_H_
#define REPORTER_ATTACH_CRC32_H_

#include <array>
#include <cstdint>
#include <span>

namespace zentralog {

// The 256-entry table, built on first use (thread-safe).
const std::array<std::uint32_t, 256>& crc32Table();

// One step of the register (not complemented) with `byte`.
inline std::uint32_t crc32Step(std::uint32_t crc, std::uint8_t byte) {
  return crc32Table()[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

// Continues `crc` (a finished CRC, 0 to start) over `bytes`.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_CRC32_H_
