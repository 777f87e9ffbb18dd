// The development-tool hand-off: its record, received by listening test sockets.
#include "reporter/pages/tool_hand_off.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/datagram_listener.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

SourceLocation sampleLocation() {
  SourceLocation location;
  location.unit = "tform1.cpp";
  location.className = "TForm1";
  location.procedure = std::string(120, 'P');
  location.line = 128;
  location.offset = -1;
  location.compilationDate = 43444.69175;  // 10 December 2018, 16:36:07
  return location;
}

TEST(ToolHandOff, RecordLayout) {
  const auto record = toolHandOffRecord(sampleLocation());
  ASSERT_EQ(record.size(), 376U);
  EXPECT_EQ(record[0], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 90), "tform1.cpp");
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 180), "TForm1");
  // A long name is cut so that its field keeps the terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 270)), std::string(89, 'P'));
  const std::uint8_t numbers[8] = {128, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(record.data() + 360, numbers, sizeof numbers), 0);
  double date = 0;
  std::memcpy(&date, record.data() + 368, sizeof date);
  EXPECT_EQ(date, 43444.69175);
}

TEST(ToolHandOff, ListeningSocketsReceiveTheRecord) {
  zltest::ScopedTempFolder folder("handoff");
  const zltest::DatagramListener first((folder / "ZentraLog0").string());
  const zltest::DatagramListener last((folder / "ZentraLog3").string());
  ASSERT_TRUE(first.bound());
  ASSERT_TRUE(last.bound());

  const SourceLocation location = sampleLocation();
  EXPECT_EQ(handOffToTools(location, folder.path().string()), 2);
  const auto expected = toolHandOffRecord(location);
  const std::vector<std::uint8_t> wanted(expected.begin(), expected.end());
  EXPECT_EQ(first.receive(), wanted);
  EXPECT_EQ(last.receive(), wanted);

  // A row without a line is not handed off.
  SourceLocation noLine = location;
  noLine.line = 0;
  EXPECT_EQ(handOffToTools(noLine, folder.path().string()), 0);
  EXPECT_TRUE(first.receive().empty());
  // No runtime folder, nobody to hand to.
  EXPECT_EQ(handOffToTools(location, ""), 0);
}

}  // namespace
}  // namespace zentralog
