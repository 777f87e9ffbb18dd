// Builds embedded debug-data streams byte by byte for the lookup tests.
#ifndef TESTS_REPORTER_DEBUGINFO_DEBUG_STREAM_BUILDER_H_
#define TESTS_REPORTER_DEBUGINFO_DEBUG_STREAM_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/config/cipher.h"

namespace zentralog::test {

// Units are written in order; each record method appends one record in the named form,
// with its fields given as the steps the reader must decode.
class DebugStreamBuilder {
 public:
  explicit DebugStreamBuilder(std::uint16_t version, std::string_view password = "")
      : version_(version), key_(cipherKeyFromPassword(password)) {}

  void beginUnit(std::string_view name, std::uint32_t firstLine, std::uint32_t startOffset,
                 std::uint32_t codeSize) {
    units_.push_back({});
    std::vector<std::uint8_t>& header = units_.back().header;
    appendName(header, {name});
    for (std::uint32_t value : {firstLine, startOffset, codeSize}) {
      appendU32(header, value);
    }
  }
  // One byte, no procedure: line 1..4, code 1..32.
  void oneByte(int line, int code) {
    records().push_back(static_cast<std::uint8_t>(((line - 1) << 6) | ((code - 1) << 1)));
  }
  // One byte starting a procedure: line 1..8, code 1..8.
  void oneByteProcedure(int line, int code, std::vector<std::string_view> name) {
    records().push_back(static_cast<std::uint8_t>(((line - 1) << 5) | ((code - 1) << 2) | 1));
    appendName(records(), name);
  }
  // Two bytes: line 1..32, code 1..128.
  void twoByte(int line, int code, std::vector<std::string_view> name = {}) {
    const std::uint16_t word = static_cast<std::uint16_t>(((line - 1) << 11) | ((code - 1) << 4) |
                                                          (name.empty() ? 0 : 4) | 3);
    records().push_back(static_cast<std::uint8_t>(word));
    records().push_back(static_cast<std::uint8_t>(word >> 8));
    appendName(records(), name);
  }
  // Four bytes with the raw 16-bit line field and 12-bit code field.
  void fourByteFields(std::uint32_t lineField, std::uint32_t codeField,
                      std::vector<std::string_view> name = {}) {
    appendU32(records(), (codeField << 20) | (lineField << 4) | 8 | (name.empty() ? 0 : 4) | 3);
    appendName(records(), name);
  }
  // The escape: four bytes 0x0FFEFFFE then the two steps minus one.
  void escape(int line, int code) {
    fourByteFields(0xFFFE, 0xFFE);
    appendU16(records(), static_cast<std::uint16_t>(line - 1));
    appendU16(records(), static_cast<std::uint16_t>(code - 1));
  }

  std::vector<std::uint8_t> finish() const {
    std::vector<std::uint8_t> stream;
    if (version_ >= 405 && version_ <= 499) {
      appendU32(stream, 3);
      stream.insert(stream.end(), {0xAA, 0xBB, 0xCC});
    }
    appendU32(stream, static_cast<std::uint32_t>(units_.size()));
    for (const Unit& unit : units_) {
      stream.insert(stream.end(), unit.header.begin(), unit.header.end());
      appendU32(stream, static_cast<std::uint32_t>(unit.records.size()));
      stream.insert(stream.end(), unit.records.begin(), unit.records.end());
    }
    return stream;
  }

  // The bytes stored for one name part.
  std::vector<std::uint8_t> storedName(std::string_view text) const {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (version_ < 500) {
      for (std::uint8_t& b : bytes) {
        b ^= 0x62;
      }
    } else {
      encipherBytes(key_, bytes);
    }
    return bytes;
  }

 private:
  struct Unit {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> records;
  };

  std::vector<std::uint8_t>& records() { return units_.back().records; }

  // Parts after the first are chained with bit 7 of the previous part's length.
  void appendName(std::vector<std::uint8_t>& out, const std::vector<std::string_view>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::vector<std::uint8_t> stored = storedName(parts[i]);
      const bool chained = i + 1 < parts.size();
      out.push_back(static_cast<std::uint8_t>(stored.size() | (chained ? 0x80 : 0)));
      out.insert(out.end(), stored.begin(), stored.end());
    }
  }
  static void appendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  static void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    appendU16(out, static_cast<std::uint16_t>(value));
    appendU16(out, static_cast<std::uint16_t>(value >> 16));
  }

  std::uint16_t version_;
  CipherKey key_;
  std::vector<Unit> units_;
};

}  // namespace zentralog::test

#endif  // TESTS_REPORTER_DEBUGINFO_DEBUG_STREAM_BUILDER_H_
