// Parsing TD32 debug data and its lookups.
#include "reporter/debuginfo/td32_info_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/reporter/debuginfo/td32_blob.h"

namespace zentralog {
namespace {

TEST(TZLTD32InfoParser, LooksUpModulesProceduresLinesAndSources) {
  const std::vector<std::uint8_t> blob = test::td32Blob();
  ASSERT_TRUE(TZLTD32InfoParser::IsTD32DebugInfoValid(blob));
  const TZLTD32InfoParser parser(blob);
  // Three 46-byte procedure-shaped records are counted, the data one included; the leading record
  // of kind 0x9999 is not.
  EXPECT_EQ(parser.symbolCount(), 3u);
  // The module's segment starts at 0x100 with length 0x100, so 0x0FF lies before it.
  EXPECT_EQ(parser.UnitNameAt(0x0FF), "");
  EXPECT_EQ(parser.UnitNameAt(0x100), "Unit1");
  EXPECT_EQ(parser.UnitNameAt(0x200), "Unit1");  // the segment end is inclusive
  EXPECT_EQ(parser.UnitNameAt(0x201), "");
  EXPECT_EQ(parser.UnitStartAt(0x180), 0x100u);

  // The distance is 0x114 - 0x110 = 4, and the mangled name comes back as class and method joined
  // by a dot.
  const std::optional<NameAtOffset> click = parser.ProcedureNameAt(0x114);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name, "TForm1.Button1Click");
  EXPECT_EQ(click->distance, 4u);
  EXPECT_EQ(parser.ProcedureNameAt(0x150)->name, "PlainProc");
  // 0x10F is below every procedure; the data record at 0x100, though 0x1000 bytes long, never
  // counts.
  EXPECT_FALSE(parser.ProcedureNameAt(0x10F));
  // PlainProc spans 0x150 plus 0x10 bytes, so 0x160 is its first byte outside.
  EXPECT_FALSE(parser.ProcedureNameAt(0x160));

  struct Case {
    std::uint32_t offset;
    std::int32_t line;
    std::uint32_t distance;
  };
  const Case cases[] = {
      {0x10F, 0, 0}, {0x110, 20, 0}, {0x11A, 21, 2}, {0x150, 30, 0}, {0x151, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(parser.LineNumberAt(c.offset).line, c.line);
    EXPECT_EQ(parser.LineNumberAt(c.offset).distance, c.distance);
  }
  EXPECT_EQ(parser.SourceNameAt(0x120), "Unit1.pas");
  // The line block's range ends at 0x200, and there no source is found even though the unit still
  // covers 0x200.
  EXPECT_EQ(parser.SourceNameAt(0x200), "");
}

TEST(TZLTD32InfoParser, SignatureChecks) {
  const std::vector<std::uint8_t> good = test::td32Blob();
  // Copies the good blob and overwrites `bytes` at `fromEnd` bytes before its end, that is in the
  // trailer's signature or distance.
  const auto changed = [&good](std::size_t fromEnd, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.end() - static_cast<std::ptrdiff_t>(fromEnd));
    return copy;
  };
  // A distance one byte longer than the whole blob points before its start.
  const std::uint32_t tooFar = static_cast<std::uint32_t>(good.size() + 1);
  std::vector<std::uint8_t> far(4);
  std::memcpy(far.data(), &tooFar, 4);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
  };
  // Both FB09 and FB0A trailers are accepted. A distance of 12 lands inside the blob where no
  // signature lies, and the eight-byte case keeps just the trailer, whose distance then exceeds
  // the input.
  const Case cases[] = {
      {"good", good, true},
      {"FB0A trailer", changed(8, {'F', 'B', '0', 'A'}), true},
      {"other trailer", changed(8, {'F', 'B', '0', '8'}), false},
      {"distance beyond the start", changed(4, far), false},
      {"distance to no signature", changed(4, {12, 0, 0, 0}), false},
      {"eight bytes", std::vector<std::uint8_t>(good.end() - 8, good.end()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TZLTD32InfoParser::IsTD32DebugInfoValid(c.bytes), c.valid);
  }
}

// Whether every "."-separated part of `name` is a run of the data's bytes: names only ever
// come from the data, a procedure's joined to its class's.
bool comesFrom(const std::vector<std::uint8_t>& data, const std::string& name) {
  // `<=` lets an empty name, or an empty part after a trailing dot, still be checked as one empty
  // run.
  for (std::size_t start = 0; start <= name.size();) {
    // find returns npos after the last dot, and min clamps that to the name's end.
    const std::size_t end = std::min(name.find('.', start), name.size());
    const auto part = name.begin() + static_cast<std::ptrdiff_t>(start);
    const auto partEnd = name.begin() + static_cast<std::ptrdiff_t>(end);
    const auto sameByte = [](std::uint8_t byte, char c) {
      return byte == static_cast<std::uint8_t>(c);
    };
    if (std::search(data.begin(), data.end(), part, partEnd, sameByte) == data.end()) {
      return false;
    }
    // Steps past the dot to the next part; after the last part this exceeds size() and ends the
    // loop.
    start = end + 1;
  }
  return true;
}

// Any one byte of the data changed: whatever the parser still finds is a name taken from the
// data and a distance back from the asked offset, never a negative line.
TEST(TZLTD32InfoParser, DamagedDataNeverCrashes) {
  const std::vector<std::uint8_t> blob = test::td32Blob();
  for (std::size_t at = 0; at < blob.size(); ++at) {
    // The values cover clearing a byte, setting it to 1, setting only its high bit and setting all
    // its bits.
    for (const std::uint8_t value : {0x00, 0x01, 0x80, 0xFF}) {
      std::vector<std::uint8_t> changed = blob;
      changed[at] = value;
      const TZLTD32InfoParser parser(changed);
      for (std::uint32_t offset : {0x100u, 0x114u, 0x150u}) {
        SCOPED_TRACE(::testing::Message()
                     << "byte " << at << " = " << int{value} << ", offset " << offset);
        EXPECT_TRUE(comesFrom(changed, parser.UnitNameAt(offset)));
        EXPECT_TRUE(comesFrom(changed, parser.SourceNameAt(offset)));
        if (const std::optional<NameAtOffset> procedure = parser.ProcedureNameAt(offset)) {
          EXPECT_TRUE(comesFrom(changed, procedure->name)) << procedure->name;
          // A procedure start is never reported above the asked offset.
          EXPECT_LE(procedure->distance, offset);
        }
        const LineAtOffset line = parser.LineNumberAt(offset);
        EXPECT_GE(line.line, 0);
        EXPECT_LE(line.distance, offset);
      }
    }
  }
}

}  // namespace
}  // namespace zentralog
