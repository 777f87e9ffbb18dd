// Reading and writing a file's whole content at once.
#ifndef REPORTER_SUPPORT_WHOLE_FILE_H_
#define REPORTER_SUPPORT_WHOLE_FILE_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zentralog {

// What a whole file can be read into: text or bytes. The reader is built for these two only.
template <typename Buffer>
concept WholeFileBuffer =
    std::same_as<Buffer, std::string> || std::same_as<Buffer, std::vector<std::uint8_t>>;

// The whole content of the file at `path`, read in binary mode. nullopt when the file
// cannot be opened, a read fails (a folder, for instance) or it holds more than `maxSize`
// bytes; a larger file is not read further than that. Files whose size the system does not
// know in advance, such as those under /proc, are read to their end.
template <WholeFileBuffer Buffer = std::string>
[[nodiscard]] std::optional<Buffer> readWholeFile(
    const std::filesystem::path& path,
    std::size_t maxSize = std::numeric_limits<std::size_t>::max());

// Creates or truncates the file at `path` and writes `bytes` into it. False when the file
// cannot be opened or a write fails; the file may then hold part of the bytes.
[[nodiscard]] bool writeWholeFile(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_WHOLE_FILE_H_
