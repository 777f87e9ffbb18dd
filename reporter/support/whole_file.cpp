#include "reporter/support/whole_file.h"

#include <fstream>
#include <memory>

namespace zentralog {

template <WholeFileBuffer Buffer>
std::optional<Buffer> readWholeFile(const std::filesystem::path& path, std::size_t maxSize) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  Buffer content;
  // On the heap: the reporter may read a file while it runs on a small alternate signal stack.
  // Not cleared first: a read fills what is used, and the many small files under /proc
  // would otherwise each pay for clearing the whole chunk.
  constexpr std::size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> chunk = std::make_unique_for_overwrite<char[]>(kChunk);
  while (file.read(chunk.get(), static_cast<std::streamsize>(kChunk)) || file.gcount() > 0) {
    const auto got = static_cast<std::size_t>(file.gcount());
    if (got > maxSize - content.size()) {
      return std::nullopt;
    }
    content.insert(content.end(), chunk.get(), chunk.get() + got);
  }
  // A read error sets badbit; the end of the file sets only eofbit and failbit.
  if (file.bad()) {
    return std::nullopt;
  }
  return content;
}

template std::optional<std::string> readWholeFile<std::string>(const std::filesystem::path&,
                                                               std::size_t);
template std::optional<std::vector<std::uint8_t>> readWholeFile<std::vector<std::uint8_t>>(
    const std::filesystem::path&, std::size_t);

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace zentralog
