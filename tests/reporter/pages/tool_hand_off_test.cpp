// The development-tool hand-off: its record, received by listening test sockets.
#include "reporter/pages/tool_hand_off.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

// A datagram socket bound at a path, closed and removed with the object.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ =
        fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~ListeningSocket() {
    close(fd_);
    unlink(path_.c_str());
  }

  bool bound() const { return bound_; }
  // The next datagram waiting, or an empty one when none is.
  std::vector<std::uint8_t> receive() const {
    std::vector<std::uint8_t> bytes(1024);
    const ssize_t size = recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
    bytes.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return bytes;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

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
  const ListeningSocket first((folder / "ZentraLog0").string());
  const ListeningSocket last((folder / "ZentraLog3").string());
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
