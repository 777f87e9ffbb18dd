// A whole file mapped read-only into memory.
#ifndef PLATFORM_MAPPED_FILE_H_
#define PLATFORM_MAPPED_FILE_H_

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Maps a file for reading; the bytes stay valid until the object is destroyed. An empty
// file maps to an empty span.
class MappedFile final {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False when the file cannot be opened or mapped (the object then stays empty).
  bool open(const std::string& path);

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_MAPPED_FILE_H_
