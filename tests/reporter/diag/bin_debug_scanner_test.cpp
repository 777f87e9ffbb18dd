// Reading binary JCL debug data built byte by byte.
#include "reporter/diag/bin_debug_scanner.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zentralog {
namespace {

// Written as the last number of each table; encoded it is FF FF FF FF 07.
constexpr std::uint32_t kEnd = 0x7FFFFFFF;

// Seven bits at a time, lowest first, with the high bit set on every byte but the last. Example:
// 300 = 0x12C gives 0xAC, then 300 >> 7 = 2 gives 0x02.
void appendNumber(std::vector<std::uint8_t>& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Each row is delta-coded column by column against the previous row.
std::vector<std::uint8_t> table(const std::vector<std::vector<std::uint32_t>>& rows) {
  std::vector<std::uint8_t> out;
  // Every row must be as wide as the first. The previous row starts at zero, so the first row is
  // stored as is.
  std::vector<std::uint32_t> previous(rows.empty() ? 0 : rows[0].size(), 0);
  for (const std::vector<std::uint32_t>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      // A column that goes down wraps modulo 2^32, as the third symbol column does from `click` to
      // 0, and then takes five bytes.
      appendNumber(out, row[i] - previous[i]);
    }
    previous = row;
  }
  appendNumber(out, kEnd);
  return out;
}

std::vector<std::uint8_t> xorName(std::string_view text) {
  // Lead byte 1, then each character XORed with 0xAA, then a zero terminator.
  std::vector<std::uint8_t> out = {1};
  for (char c : text) {
    out.push_back(static_cast<std::uint8_t>(c ^ 0xAA));
  }
  out.push_back(0);
  return out;
}

// Optional lead byte 2 when `at` is set, which the scanner returns as a leading "@". Then 6-bit
// codes, packed lowest bit first: digits become 1..10, A-Z 11..36, a-z 37..62, anything else 63.
std::vector<std::uint8_t> packedName(std::string_view text, bool at) {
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
  // The spare bytes leave at least one all-zero 6-bit group after the last code, a value no
  // character gets. For "Unit2" that is 6 bytes holding 30 bits of codes.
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
  // Offset of the name area within `bytes`, so tests can alter a name byte.
  std::uint32_t nameArea = 0;
};

// Units Unit1 at 0x100 and Unit2 at 0x200 (a third pair after the end marker must not
// count), one source per unit, procedures TForm1.Button1Click at 0x100 and DoWork at 0x140,
// lines 10, 12 and 30.
Blob jclBlob(bool checksumPresent) {
  std::vector<std::uint8_t> names;
  const auto addName = [&names](const std::vector<std::uint8_t>& stored) {
    // Names are numbered by their 1-based byte position, so 0 stays free to mean none. Unit1 gets
    // 1, and its 7 stored bytes put Unit2 at 8.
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
  // A third (offset, name) pair after the end marker, coded as deltas against Unit2's row, which
  // lookups must ignore.
  appendNumber(units, 0x150);
  appendNumber(units, ghost - unit2);
  const std::vector<std::uint8_t> sources = table({{0x100, source1}});
  // Columns are offset, first name part and second name part; a 0 second part yields a one-part
  // name.
  const std::vector<std::uint8_t> symbols = table({{0x100, form, click}, {0x140, work, 0}});
  const std::vector<std::uint8_t> lines = table({{0x100, 10}, {0x108, 12}, {0x140, 30}});

  // The 35-byte header holds the signature word at 0, the version at 4, five 32-bit table offsets
  // at 5..24, the checksum at 29..32 and the checksum flag at 33. The first table starts at 35.
  std::vector<std::uint8_t> data(35, 0);
  std::int32_t offsets[5];
  const std::vector<std::uint8_t>* parts[] = {&units, &sources, &symbols, &lines, &names};
  for (int i = 0; i < 5; ++i) {
    offsets[i] = static_cast<std::int32_t>(data.size());
    data.insert(data.end(), parts[i]->begin(), parts[i]->end());
  }
  // Pads to a multiple of 4; a length that is not one is rejected.
  data.resize((data.size() + 3) / 4 * 4, 0);
  const std::uint32_t signature = 0x4742444A;
  std::memcpy(data.data(), &signature, 4);
  data[4] = 1;
  std::memcpy(data.data() + 5, offsets, sizeof(offsets));
  data[33] = checksumPresent ? 1 : 0;
  std::uint32_t sum = 0;
  // Sums the data as 32-bit words with wraparound, taken while the checksum field is still zero.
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

TEST(TZLBinDebugScanner, LooksUpUnitsProceduresLinesAndSources) {
  const Blob blob = jclBlob(true);
  const TZLBinDebugScanner scanner(blob.bytes);
  ASSERT_TRUE(scanner.ValidFormat());
  EXPECT_EQ(scanner.UnitNameAt(0x0FF), "");
  EXPECT_EQ(scanner.UnitStartAt(0x0FF), std::nullopt);
  EXPECT_EQ(scanner.UnitNameAt(0x100), "Unit1");
  EXPECT_EQ(scanner.UnitNameAt(0x1FF), "Unit1");
  // Only the two rows before the end marker define units, so Unit2 runs on past 0x400.
  EXPECT_EQ(scanner.UnitNameAt(0x400), "Unit2");  // the pair after the end marker is ignored
  EXPECT_EQ(scanner.UnitStartAt(0x400), 0x200u);
  EXPECT_EQ(scanner.SourceNameAt(0x150), "src/unit1.pas");
  // The single source entry at 0x100 does not reach into Unit2, which starts at 0x200.
  EXPECT_EQ(scanner.SourceNameAt(0x250), "");

  const std::optional<NameAtOffset> click = scanner.ProcedureNameAt(0x104);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name, "TForm1.Button1Click");
  // 0x104 - 0x100 = 4.
  EXPECT_EQ(click->distance, 4u);
  EXPECT_EQ(scanner.ProcedureNameAt(0x140)->name, "@DoWork");
  EXPECT_FALSE(scanner.ProcedureNameAt(0x210));  // last symbol lies in the previous unit

  EXPECT_EQ(scanner.LineNumberAt(0x10A).line, 12);
  EXPECT_EQ(scanner.LineNumberAt(0x10A).distance, 2u);
  EXPECT_EQ(scanner.LineNumberAt(0x1FF).line, 30);
  // Unit2 at 0x200 has no line entries of its own.
  EXPECT_EQ(scanner.LineNumberAt(0x210).line, 0);
}

TEST(TZLBinDebugScanner, NumbersAreSevenBitGroups) {
  // A unit table holding only the offset 300, stored as 0xAC 0x02.
  Blob blob = jclBlob(false);
  // Offset 300 as 0xAC 0x02 and name delta 1, then the end marker. These overwrite the start of
  // the unit table at 35; the rest of the old table lies after the marker, and the checksum flag
  // is off.
  const std::vector<std::uint8_t> units = {0xAC, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
  std::copy(units.begin(), units.end(), blob.bytes.begin() + 35);
  const TZLBinDebugScanner scanner(blob.bytes);
  ASSERT_TRUE(scanner.ValidFormat());
  EXPECT_EQ(scanner.UnitStartAt(299), std::nullopt);
  EXPECT_EQ(scanner.UnitStartAt(300), 300u);
  // The last unit has no upper bound.
  EXPECT_EQ(scanner.UnitStartAt(0xFFFFFFFF), 300u);
}

TEST(TZLBinDebugScanner, FormatChecks) {
  const Blob good = jclBlob(true);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
  };
  std::vector<Case> cases;
  cases.push_back({"good", good.bytes, true});
  Case changedName{"name byte changed", good.bytes, false};
  // With the checksum flag set, one changed name bit breaks the sum and the data is rejected.
  changedName.bytes[good.nameArea + 2] ^= 1;
  cases.push_back(changedName);
  Case unchecked{"name byte changed without checksum", jclBlob(false).bytes, true};
  // Without the flag, the same change is not detected.
  unchecked.bytes[good.nameArea + 2] ^= 1;
  cases.push_back(unchecked);
  Case version{"version 2", good.bytes, false};
  version.bytes[4] = 2;
  cases.push_back(version);
  Case signature{"signature", good.bytes, false};
  signature.bytes[0] = 'X';
  cases.push_back(signature);
  cases.push_back({"length not a multiple of 4",
                   std::vector<std::uint8_t>(good.bytes.begin(), good.bytes.end() - 1), false});
  // A cut inside the 35-byte header.
  cases.push_back(
      {"34 bytes", std::vector<std::uint8_t>(good.bytes.begin(), good.bytes.begin() + 34), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TZLBinDebugScanner scanner(c.bytes);
    EXPECT_EQ(scanner.ValidFormat(), c.valid);
    if (!c.valid) {
      // Rejected data finds no unit even where the good data has one.
      EXPECT_EQ(scanner.UnitNameAt(0x100), "");
    }
  }
}

TEST(TZLBinDebugScanner, DamagedTablesNeverCrash) {
  const Blob blob = jclBlob(false);
  // Starting at byte 5 keeps the signature and version intact, and the flag is off, so damaged
  // offsets and tables reach the lookups. The test only requires that none of them crash.
  for (std::size_t at = 5; at < blob.bytes.size(); ++at) {
    for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> changed = blob.bytes;
      changed[at] = value;
      const TZLBinDebugScanner scanner(changed);
      for (std::uint32_t offset : {0x0u, 0x104u, 0x150u, 0x400u}) {
        scanner.UnitNameAt(offset);
        scanner.ProcedureNameAt(offset);
        scanner.LineNumberAt(offset);
        scanner.SourceNameAt(offset);
      }
    }
  }
}

}  // namespace
}  // namespace zentralog
