// The byte form of the messages between the reporter and the dialog helper: little-endian
// numbers and length-prefixed texts, read back with every length checked.
#ifndef REPORTER_UI_DIALOG_WIRE_H_
#define REPORTER_UI_DIALOG_WIRE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

class TWireWriter final {
 public:
  void putU8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void putBool(bool value) { putU8(value ? 1 : 0); }
  void putU32(std::uint32_t value);
  void putI32(std::int32_t value) { putU32(static_cast<std::uint32_t>(value)); }
  void putU64(std::uint64_t value);
  void putText(std::string_view text);
  void putTexts(const std::vector<std::string>& texts);

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what TWireWriter wrote. A read past the end, or a length that does not fit what is
// left, gives 0 or empty and makes ok() false for good; nothing is read after that.
class TWireReader final {
 public:
  explicit TWireReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint8_t u8();
  bool boolean() { return u8() != 0; }
  std::uint32_t u32();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64();
  std::string text();
  std::vector<std::string> texts();

  // Marks the bytes as damaged: ok() is false from now on.
  void fail() { ok_ = false; }
  // False after a read past the end.
  bool ok() const { return ok_; }
  // True when every byte was read and nothing failed.
  bool finished() const { return ok_ && position_ == bytes_.size(); }

 private:
  bool take(std::size_t count);

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace zentralog

#endif  // REPORTER_UI_DIALOG_WIRE_H_
