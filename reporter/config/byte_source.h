// Random access to the bytes of a module file or of a buffer, for the options-block reader.
#ifndef REPORTER_CONFIG_BYTE_SOURCE_H_
#define REPORTER_CONFIG_BYTE_SOURCE_H_

#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zentralog {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  virtual std::uint64_t size() const = 0;
  // Fills `out` from `offset`; false (and `out` unspecified) when the range is not all there.
  virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

  // `count` bytes from `offset`, or nothing when the range is not all there.
  std::optional<std::vector<std::uint8_t>> readRange(std::uint64_t offset,
                                                     std::uint64_t count) const;
};

// A source over a buffer that the caller keeps alive.
class SpanByteSource final : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint64_t size() const override { return bytes_.size(); }
  bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A source over a file, opened for reading for the object's lifetime. Reads move one file
// position, so one object serves one thread at a time.
class FileByteSource final : public ByteSource {
 public:
  FileByteSource() = default;

  // False when the file cannot be opened.
  bool open(const std::string& fileName);

  std::uint64_t size() const override { return size_; }
  bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  mutable std::ifstream file_;
  std::uint64_t size_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_BYTE_SOURCE_H_
