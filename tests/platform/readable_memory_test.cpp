// Readable-memory tests over pages whose access the test controls.
#include "platform/readable_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

namespace {

constexpr std::size_t kPage = 4096;

// Five pages: read-write, read-only, unreadable, read-write, unreadable (the last keeps
// the fourth from merging with whatever the kernel maps next to the block).
class ReadableMemoryTest : public testing::Test {
 protected:
  void SetUp() override {
    void* memory =
        mmap(nullptr, 5 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    base_ = static_cast<char*>(memory);
    std::memset(base_, 0x5A, 5 * kPage);
    // Different rights split the mapping into separate regions.
    ASSERT_EQ(mprotect(base_ + kPage, kPage, PROT_READ), 0);
    ASSERT_EQ(mprotect(base_ + 2 * kPage, kPage, PROT_NONE), 0);
    ASSERT_EQ(mprotect(base_ + 4 * kPage, kPage, PROT_NONE), 0);
  }
  void TearDown() override { munmap(base_, 5 * kPage); }

  char* base_ = nullptr;
};

TEST_F(ReadableMemoryTest, ReadableSizeFollowsRegions) {
  struct Case {
    std::size_t offset, wanted, expected;
  };
  const Case cases[] = {
      {0, 1, kPage},              // up to the end of the first region
      {100, 1, kPage - 100},      //
      {0, kPage + 1, 2 * kPage},  // continues into the read-only region
      {0, 2 * kPage + 1, 0},      // the continuation after that is unreadable
      {kPage, kPage, kPage},      //
      {2 * kPage, 1, 0},          // unreadable page
      {3 * kPage + 10, 1, kPage - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " wanted " << c.wanted);
    EXPECT_EQ(platform::ReadableSize(base_ + c.offset, c.wanted), c.expected);
  }
}

TEST_F(ReadableMemoryTest, IsReadableAndReadMemoryStopAtUnreadablePages) {
  EXPECT_TRUE(platform::IsReadable(base_, 2 * kPage));
  EXPECT_TRUE(platform::IsReadable(base_ + 2 * kPage - 1, 1));
  EXPECT_FALSE(platform::IsReadable(base_ + 2 * kPage - 1, 2));
  EXPECT_FALSE(platform::IsReadable(base_, 5 * kPage));
  EXPECT_TRUE(platform::IsReadable(base_ + 3 * kPage, kPage));
  EXPECT_TRUE(platform::IsReadable(base_ + 2 * kPage, 0));
  EXPECT_FALSE(platform::IsReadable(nullptr, 1));
  EXPECT_FALSE(platform::IsReadable(reinterpret_cast<void*>(~std::uintptr_t{0} - 2), 8));

  char buffer[16] = {};
  EXPECT_TRUE(platform::readMemory(base_ + 2 * kPage - 8, buffer, 8));
  EXPECT_EQ(buffer[7], 0x5A);
  EXPECT_FALSE(platform::readMemory(base_ + 2 * kPage - 8, buffer, 16));
}

}  // namespace
