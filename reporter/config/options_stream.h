// Little-endian reading and writing of the options stream's fields; texts are stored as an
// i32 length followed by the bytes, each XORed with 0x62.
#ifndef REPORTER_CONFIG_OPTIONS_STREAM_H_
#define REPORTER_CONFIG_OPTIONS_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

inline constexpr std::uint8_t kTextXorKey = 0x62;

// Thrown by OptionsStreamReader when a field runs past the end of the data.
class StreamTruncated : public std::runtime_error {
 public:
  StreamTruncated() : std::runtime_error("options stream truncated") {}
};

class OptionsStreamWriter final {
 public:
  explicit OptionsStreamWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void putU8(std::uint8_t value) { out_.push_back(value); }
  void putU16(std::uint16_t value) { putLittleEndian(value, 2); }
  void putU32(std::uint32_t value) { putLittleEndian(value, 4); }
  void putU48(std::uint64_t value) { putLittleEndian(value, 6); }
  void putI32(std::int32_t value) { putU32(static_cast<std::uint32_t>(value)); }
  void putText(std::string_view text);

 private:
  void putLittleEndian(std::uint64_t value, int width);

  std::vector<std::uint8_t>& out_;
};

// Reads fields in order; every read throws StreamTruncated when the data ends first, so a
// damaged length never makes the reader allocate more than the data holds.
class OptionsStreamReader final {
 public:
  explicit OptionsStreamReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint8_t getU8() { return static_cast<std::uint8_t>(getLittleEndian(1)); }
  std::uint16_t getU16() { return static_cast<std::uint16_t>(getLittleEndian(2)); }
  std::uint32_t getU32() { return static_cast<std::uint32_t>(getLittleEndian(4)); }
  std::uint64_t getU48() { return getLittleEndian(6); }
  std::int32_t getI32() { return static_cast<std::int32_t>(getU32()); }
  // A length of 0 or less reads as an empty text.
  std::string getText();
  // The next `count` bytes, as a view into the data.
  std::span<const std::uint8_t> getBytes(std::size_t count);

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return data_.size() - position_; }

 private:
  std::uint64_t getLittleEndian(int width);

  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_OPTIONS_STREAM_H_
