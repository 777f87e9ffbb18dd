// Binary JCL debug data built byte by byte: units Unit1 at 0x100 and Unit2 at 0x200 (a
// third pair after the end marker must not count), one source per unit, procedures
// TForm1.Button1Click at 0x100 and DoWork at 0x140, lines 10, 12 and 30.
#ifndef TESTS_REPORTER_DEBUGINFO_JCL_BLOB_H_
#define TESTS_REPORTER_DEBUGINFO_JCL_BLOB_H_

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zentralog::test {

constexpr std::uint32_t kEnd = 0x7FFFFFFF;

inline void appendNumber(std::vector<std::uint8_t>& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Each row is delta-coded column by column against the previous row.
inline std::vector<std::uint8_t> table(const std::vector<std::vector<std::uint32_t>>& rows) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint32_t> previous(rows.empty() ? 0 : rows[0].size(), 0);
  for (const std::vector<std::uint32_t>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      appendNumber(out, row[i] - previous[i]);
    }
    previous = row;
  }
  appendNumber(out, kEnd);
  return out;
}

inline std::vector<std::uint8_t> xorName(std::string_view text) {
  std::vector<std::uint8_t> out = {1};
  for (char c : text) {
    out.push_back(static_cast<std::uint8_t>(c ^ 0xAA));
  }
  out.push_back(0);
  return out;
}

inline std::vector<std::uint8_t> packedName(std::string_view text, bool at) {
  std::vector<std::uint8_t> out;
  if (at) {
    out.push_back(2);
  }
  std::vector<std::uint8_t> bits;
  const auto value = [](char c) -> std::uint32_t {
    if (c >= '0' && c <= '9') {
      return static_cast<std::uint32_t>(c - '0' + 1);
    }
    if (c >= 'A' && c <= 'Z') {
      return static_cast<std::uint32_t>(c - 'A' + 11);
    }
    if (c >= 'a' && c <= 'z') {
      return static_cast<std::uint32_t>(c - 'a' + 37);
    }
    return 63;
  };
  std::size_t bit = 0;
  std::vector<std::uint8_t> packed((text.size() + 1) * 6 / 8 + 2, 0);
  for (char c : text) {
    const std::uint32_t v = value(c);
    for (int k = 0; k < 6; ++k, ++bit) {
      packed[bit / 8] |= static_cast<std::uint8_t>(((v >> k) & 1) << (bit % 8));
    }
  }
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

struct Blob {
  std::vector<std::uint8_t> bytes;
  std::uint32_t nameArea = 0;
};

inline Blob jclBlob(bool checksumPresent) {
  std::vector<std::uint8_t> names;
  const auto addName = [&names](const std::vector<std::uint8_t>& stored) {
    const auto number = static_cast<std::uint32_t>(names.size() + 1);
    names.insert(names.end(), stored.begin(), stored.end());
    return number;
  };
  const std::uint32_t unit1 = addName(xorName("Unit1"));
  const std::uint32_t unit2 = addName(packedName("Unit2", false));
  const std::uint32_t ghost = addName(packedName("Ghost", false));
  const std::uint32_t source1 = addName(xorName("src/unit1.pas"));
  const std::uint32_t form = addName(packedName("TForm1", false));
  const std::uint32_t click = addName(packedName("Button1Click", false));
  const std::uint32_t work = addName(packedName("DoWork", true));

  std::vector<std::uint8_t> units = table({{0x100, unit1}, {0x200, unit2}});
  appendNumber(units, 0x150);
  appendNumber(units, ghost - unit2);
  const std::vector<std::uint8_t> sources = table({{0x100, source1}});
  const std::vector<std::uint8_t> symbols = table({{0x100, form, click}, {0x140, work, 0}});
  const std::vector<std::uint8_t> lines = table({{0x100, 10}, {0x108, 12}, {0x140, 30}});

  std::vector<std::uint8_t> data(35, 0);
  std::int32_t offsets[5];
  const std::vector<std::uint8_t>* parts[] = {&units, &sources, &symbols, &lines, &names};
  for (int i = 0; i < 5; ++i) {
    offsets[i] = static_cast<std::int32_t>(data.size());
    data.insert(data.end(), parts[i]->begin(), parts[i]->end());
  }
  data.resize((data.size() + 3) / 4 * 4, 0);
  const std::uint32_t signature = 0x4742444A;
  std::memcpy(data.data(), &signature, 4);
  data[4] = 1;
  std::memcpy(data.data() + 5, offsets, sizeof(offsets));
  data[33] = checksumPresent ? 1 : 0;
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < data.size(); at += 4) {
    std::uint32_t word;
    std::memcpy(&word, data.data() + at, 4);
    sum += word;
  }
  // The checksum field straddles two words, where it adds its own value rotated left by 8:
  // the reader's test then holds exactly when the field is the sum of the other bytes' words.
  std::memcpy(data.data() + 29, &sum, 4);
  return {data, static_cast<std::uint32_t>(offsets[4])};
}

}  // namespace zentralog::test

#endif  // TESTS_REPORTER_DEBUGINFO_JCL_BLOB_H_
