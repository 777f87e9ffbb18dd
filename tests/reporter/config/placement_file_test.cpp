// The placement file: where it goes, reading and writing keys.
#include "reporter/config/placement_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zentralog {
namespace {

namespace fs = std::filesystem;

class PlacementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, so test processes running side by side get separate
    // folders; removing it first clears anything an earlier run with the same id left behind.
    root_ = fs::path(::testing::TempDir()) / ("placement-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The config folder now resolves under root_, so a bare file name ends up in root_/ZentraLog,
    // which the first test reads back directly.
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string read(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path root_;
};

TEST_F(PlacementFile, BareNameGoesToTheConfigFolderWhichIsMadeOnDemand) {
  // The file does not exist yet, so the default "7" comes back. The save that follows has to
  // create the ZentraLog folder itself.
  EXPECT_EQ(LoadPlacement("ZentraLog.ini", "Dialog", "Left", "7"), "7");
  ASSERT_TRUE(SavePlacement("ZentraLog.ini", "Dialog", "Left", "120"));
  EXPECT_EQ(read(root_ / "ZentraLog" / "ZentraLog.ini"), "[Dialog]\nLeft=120\n");
  // The section and key match regardless of case: "dialog" and "LEFT" find the "[Dialog]" / "Left"
  // pair just written.
  EXPECT_EQ(LoadPlacement("ZentraLog.ini", "dialog", "LEFT", "7"), "120");
}

TEST_F(PlacementFile, KeysAreReplacedOrAddedKeepingOtherLines) {
  const fs::path file = root_ / "p.ini";
  // The starting file has a comment, a blank line and spaces around '=' so the test can show that
  // saving keeps each of them.
  std::ofstream(file) << "; comment\n[A]\nx=1\n\n[B]\ny = 2\n";
  ASSERT_TRUE(SavePlacement(file, "A", "z", "3"));
  ASSERT_TRUE(SavePlacement(file, "b", "Y", "4"));
  ASSERT_TRUE(SavePlacement(file, "C", "w", "5"));
  // Traced: z=3 is inserted after [A]'s last key, before the blank line. "y = 2" becomes "Y=4" in
  // the caller's spelling. The missing section [C] is appended at the end of the file.
  EXPECT_EQ(read(file), "; comment\n[A]\nx=1\nz=3\n\n[B]\nY=4\n[C]\nw=5\n");
  EXPECT_EQ(LoadPlacement(file, "A", "x", ""), "1");
  EXPECT_EQ(LoadPlacement(file, "A", "y", "none"), "none");
  EXPECT_EQ(LoadPlacement(file, "Missing", "x", "d"), "d");
}

TEST_F(PlacementFile, UnusableFolderFallsBackToTheConfigFolder) {
  const std::string unusable = (root_ / "no-such-folder" / "Z.ini").string();
  // The parent folder does not exist, so only the file name is kept and the file is written in the
  // config folder; loading through the same path finds it there.
  ASSERT_TRUE(SavePlacement(unusable, "S", "k", "v"));
  EXPECT_TRUE(fs::exists(root_ / "ZentraLog" / "Z.ini"));
  EXPECT_EQ(LoadPlacement(unusable, "S", "k", ""), "v");
}

TEST_F(PlacementFile, LongValuesAreCutToTheReadBuffer) {
  const std::string value(3000, 'q');
  ASSERT_TRUE(SavePlacement("ZentraLog.ini", "S", "Mail", value));
  // Of the 3000 characters saved, loading returns only the first 2047.
  EXPECT_EQ(LoadPlacement("ZentraLog.ini", "S", "Mail", ""), value.substr(0, 2047));
}

}  // namespace
}  // namespace zentralog
