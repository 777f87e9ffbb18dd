// Replacing a file's content: the new content, the file's mode, owner and links kept, and
// a failed replacement that leaves the file and its folder as they were.
#include "reporter/support/file_replacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "reporter/support/whole_file.h"
#include "tests/support/scoped_file_size_limit.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;

// Copies the characters of `text` as bytes, the form that replaceWholeFile and append take.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Collects the bare names in `folder` without recursing. The sorted set lets ElementsAre show that
// no temporary file is left beside the target.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(FileReplacement, LinkIsFollowedAndModeAndOwnerKept) {
  const zltest::ScopedTempFolder folder("file_replacement");
  const fs::path target = folder.write("target", "old content");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // Changing the owner needs root; without it only the mode is checked, and the owner checks below
  // are skipped.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(target.c_str(), 1234, 5678), 0);
  }
  const fs::path link = folder / "link";
  // The link's target is relative, so it resolves against the link's folder. Replacing through the
  // link must write `target` and leave `link` a link.
  fs::create_symlink("target", link);

  std::string error;
  ASSERT_TRUE(replaceWholeFile(link, bytesOf("new content"), error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readWholeFile(target), "new content");
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640U);
  if (root) {
    EXPECT_EQ(status.st_uid, 1234U);
    EXPECT_EQ(status.st_gid, 5678U);
  }
  // Only the two original entries remain, with no temporary copy left beside them.
  EXPECT_THAT(namesIn(folder.path()), ::testing::ElementsAre("link", "target"));
}

TEST(FileReplacement, FailureLeavesTheFileAndNoTemporary) {
  const zltest::ScopedTempFolder folder("file_replacement");
  const fs::path target = folder.write("target", "old content");
  std::string error;
  {
    // A file size limit too small for the 20-byte new content makes the write fail. The limit
    // holds only inside this block.
    const zltest::ScopedFileSizeLimit limit(4);
    EXPECT_FALSE(replaceWholeFile(target, bytesOf("a longer new content"), error));
  }
  EXPECT_THAT(error, ::testing::HasSubstr("cannot write"));
  EXPECT_EQ(readWholeFile(target), "old content");
  EXPECT_THAT(namesIn(folder.path()), ::testing::ElementsAre("target"));

  // A replacement given up before its commit leaves nothing behind either.
  {
    // Destroying the replacement without a commit removes its temporary file. The check inside the
    // block shows that the temporary existed before that.
    ScopedFileReplacement replacement(target);
    ASSERT_TRUE(replacement.create(error)) << error;
    ASSERT_TRUE(replacement.append(bytesOf("never committed"), error)) << error;
    EXPECT_TRUE(fs::exists(replacement.temporaryPath()));
  }
  EXPECT_EQ(readWholeFile(target), "old content");
  EXPECT_THAT(namesIn(folder.path()), ::testing::ElementsAre("target"));

  // Neither a missing target nor a missing folder can be replaced, and neither adds an entry to
  // the test folder.
  EXPECT_FALSE(replaceWholeFile(folder / "missing", bytesOf("x"), error));
  EXPECT_FALSE(replaceWholeFile(folder / "no-folder" / "file", bytesOf("x"), error));
  EXPECT_THAT(namesIn(folder.path()), ::testing::ElementsAre("target"));
}

TEST(FileReplacement, StartOfAnotherFileThenNewBytes) {
  const zltest::ScopedTempFolder folder("file_replacement");
  const fs::path target = folder.write("target", "0123456789");
  std::string error;
  ScopedFileReplacement replacement(target);
  ASSERT_TRUE(replacement.create(error));
  // Copies only the first 4 bytes of the target itself, "0123", into the temporary file, then
  // appends "+tail", so the committed file is "0123+tail".
  ASSERT_TRUE(replacement.appendFileStart(target.string(), 4, error)) << error;
  ASSERT_TRUE(replacement.append(bytesOf("+tail"), error));
  ASSERT_TRUE(replacement.commit(error)) << error;
  EXPECT_EQ(readWholeFile(target), "0123+tail");
}

}  // namespace
}  // namespace zentralog
