// Whole-buffer zlib compression and decompression for the options block.
#ifndef REPORTER_CONFIG_ZLIB_STREAM_H_
#define REPORTER_CONFIG_ZLIB_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zentralog {

// Anything that unpacks to more than this is treated as damaged.
inline constexpr std::size_t kMaxUnpackedSize = 256 * 1024 * 1024;

// Unpacks one zlib stream that must fill `packed` exactly; nothing when the data is damaged,
// ends early, is followed by other bytes or unpacks to more than `limit` bytes.
std::optional<std::vector<std::uint8_t>> unpackZlib(std::span<const std::uint8_t> packed,
                                                    std::size_t limit = kMaxUnpackedSize);

// Unpacks one zlib stream as unpackZlib does, where the unpacked bytes open with a 32-bit
// little-endian count: the bytes it counts, unpacked in place. Nothing when unpackZlib would
// give nothing or fewer bytes follow the count than it says; bytes after them are ignored.
std::optional<std::vector<std::uint8_t>> unpackZlibCounted(std::span<const std::uint8_t> packed,
                                                           std::size_t limit = kMaxUnpackedSize);

// Packs `data` as one zlib stream at the best compression level.
std::vector<std::uint8_t> packZlib(std::span<const std::uint8_t> data);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZLIB_STREAM_H_
