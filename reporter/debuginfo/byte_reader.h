// A bounds-checked little-endian cursor over bytes that may be damaged or hostile.
#ifndef REPORTER_DEBUGINFO_BYTE_READER_H_
#define REPORTER_DEBUGINFO_BYTE_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace zentralog {

// Every read returns std::nullopt (and leaves the position unchanged) when the bytes run
// out, so a caller stops cleanly on truncated input. The reader never owns the bytes.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // All the bytes, whatever the position.
  std::span<const std::uint8_t> data() const { return bytes_; }
  std::size_t position() const { return position_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ >= bytes_.size(); }

  // Moves to `position`; false (position unchanged) when it lies beyond the end.
  bool seek(std::size_t position) {
    if (position > bytes_.size()) {
      return false;
    }
    position_ = position;
    return true;
  }
  bool skip(std::size_t count) { return count <= remaining() && seek(position_ + count); }

  std::optional<std::uint8_t> u8() { return read<std::uint8_t>(); }
  std::optional<std::uint16_t> u16() { return read<std::uint16_t>(); }
  std::optional<std::uint32_t> u32() { return read<std::uint32_t>(); }
  std::optional<std::int32_t> i32() { return read<std::int32_t>(); }

  // The next `count` bytes as a view into the underlying buffer.
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t count) {
    if (count > remaining()) {
      return std::nullopt;
    }
    std::span<const std::uint8_t> view = bytes_.subspan(position_, count);
    position_ += count;
    return view;
  }

 private:
  // The project builds for little-endian x86-64 only, so a plain copy is the decoding.
  template <typename T>
  std::optional<T> read() {
    if (sizeof(T) > remaining()) {
      return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_BYTE_READER_H_
