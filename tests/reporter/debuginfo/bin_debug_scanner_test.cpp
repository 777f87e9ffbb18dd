// Reading binary JCL debug data built byte by byte.
#include "reporter/debuginfo/bin_debug_scanner.h"

#include <gtest/gtest.h>

#include "tests/reporter/debuginfo/jcl_blob.h"
#include "tests/reporter/debuginfo/reader_lookups.h"

namespace zentralog {
namespace {

using test::Blob;
using test::jclBlob;

TEST(TZLBinDebugScanner, LooksUpUnitsProceduresLinesAndSources) {
  const Blob blob = jclBlob(true);
  const TZLBinDebugScanner scanner(blob.bytes);
  ASSERT_TRUE(scanner.ValidFormat());
  // 0x0FF lies before the first unit, so there is no name and no start.
  EXPECT_EQ(scanner.UnitNameAt(0x0FF), "");
  EXPECT_EQ(scanner.UnitStartAt(0x0FF), std::nullopt);
  EXPECT_EQ(scanner.UnitNameAt(0x100), "Unit1");
  EXPECT_EQ(scanner.UnitNameAt(0x1FF), "Unit1");
  EXPECT_EQ(scanner.UnitNameAt(0x400), "Unit2");  // the pair after the end marker is ignored
  // Unit2 starts at 0x200 and stretches past 0x400, because the pair after the end marker does not
  // start a new unit.
  EXPECT_EQ(scanner.UnitStartAt(0x400), 0x200u);
  EXPECT_EQ(scanner.SourceNameAt(0x150), "src/unit1.pas");
  EXPECT_EQ(scanner.SourceNameAt(0x250), "");

  const std::optional<NameAtOffset> click = scanner.ProcedureNameAt(0x104);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name, "TForm1.Button1Click");
  // distance is the offset minus the procedure's start: 0x104 − 4 puts TForm1.Button1Click at
  // 0x100.
  EXPECT_EQ(click->distance, 4u);
  EXPECT_EQ(scanner.ProcedureNameAt(0x140)->name, "@DoWork");
  EXPECT_FALSE(scanner.ProcedureNameAt(0x210));  // last symbol lies in the previous unit

  EXPECT_EQ(scanner.LineNumberAt(0x10A).line, 12);
  EXPECT_EQ(scanner.LineNumberAt(0x10A).distance, 2u);
  EXPECT_EQ(scanner.LineNumberAt(0x1FF).line, 30);
  EXPECT_EQ(scanner.LineNumberAt(0x210).line, 0);
}

TEST(TZLBinDebugScanner, NumbersAreSevenBitGroups) {
  // A unit table holding only the offset 300, stored as 0xAC 0x02.
  Blob blob = jclBlob(false);
  // Traced: 300 = 0x12C. The low seven bits 0x2C with the continuation bit set give 0xAC, and 300
  // >> 7 = 2 gives 0x02.
  const std::vector<std::uint8_t> units = {0xAC, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
  // The unit table begins at byte 35 of the blob, one byte past the 34-byte length that the format
  // check refuses.
  std::copy(units.begin(), units.end(), blob.bytes.begin() + 35);
  const TZLBinDebugScanner scanner(blob.bytes);
  ASSERT_TRUE(scanner.ValidFormat());
  EXPECT_EQ(scanner.UnitStartAt(299), std::nullopt);
  EXPECT_EQ(scanner.UnitStartAt(300), 300u);
  // The last unit reaches the top of the 32-bit range, so even 0xFFFFFFFF maps to the unit
  // starting at 300.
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
  // With a checksum present, changing one name byte makes the data invalid. The same change is
  // accepted when there is no checksum.
  changedName.bytes[good.nameArea + 2] ^= 1;
  cases.push_back(changedName);
  Case unchecked{"name byte changed without checksum", jclBlob(false).bytes, true};
  unchecked.bytes[good.nameArea + 2] ^= 1;
  cases.push_back(unchecked);
  Case version{"version 2", good.bytes, false};
  // Byte 4 holds the version and byte 0 starts the signature; changing either is refused.
  version.bytes[4] = 2;
  cases.push_back(version);
  Case signature{"signature", good.bytes, false};
  signature.bytes[0] = 'X';
  cases.push_back(signature);
  cases.push_back({"length not a multiple of 4",
                   std::vector<std::uint8_t>(good.bytes.begin(), good.bytes.end() - 1), false});
  cases.push_back(
      {"34 bytes", std::vector<std::uint8_t>(good.bytes.begin(), good.bytes.begin() + 34), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TZLBinDebugScanner scanner(c.bytes);
    EXPECT_EQ(scanner.ValidFormat(), c.valid);
    if (!c.valid) {
      // Invalid data answers a lookup inside a known unit with nothing.
      EXPECT_EQ(scanner.UnitNameAt(0x100), "");
    }
  }
}

TEST(TZLBinDebugScanner, DamagedTablesNeverCrash) {
  const Blob blob = jclBlob(false);
  // Every byte from 5 on is set in turn to values around the seven-bit continuation bit (0x7F,
  // 0x80) and to both extremes.
  for (std::size_t at = 5; at < blob.bytes.size(); ++at) {
    for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> changed = blob.bytes;
      changed[at] = value;
      const TZLBinDebugScanner scanner(changed);
      for (std::uint32_t offset : {0x0u, 0x104u, 0x150u, 0x400u}) {
        // Lookups at offsets inside and outside the units must return without crashing, however
        // the tables were damaged.
        test::lookUpOutsideUnitsFindsNothing(scanner, offset);
      }
    }
  }
}

}  // namespace
}  // namespace zentralog
