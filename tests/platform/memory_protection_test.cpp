// Protection changes and executable memory near an address.
#include "platform/memory_protection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/readable_memory.h"

namespace {

// The block near memcpy starts out readable, writable and executable. Protecting bytes 10 to 29 is
// then expected to remove all access from the whole page holding the block's start, since
// protection applies to whole pages.
TEST(MemoryProtection, ChangesAreVisibleToQueries) {
  void* block = platform::allocateNearMemory(reinterpret_cast<std::uintptr_t>(&std::memcpy), 100);
  ASSERT_NE(block, nullptr);
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  platform::MemoryAccess access;
  ASSERT_TRUE(platform::queryMemoryAccess(address, access));
  EXPECT_TRUE(access.read && access.write && access.execute);

  ASSERT_TRUE(platform::protectMemory(address + 10, 20, {}));
  ASSERT_TRUE(platform::queryMemoryAccess(address, access));
  EXPECT_FALSE(access.read || access.write || access.execute);
  // IsReadable must agree with the query on the inaccessible page.
  EXPECT_FALSE(platform::IsReadable(block, 1));

  // A one-byte range is enough to make its whole page read-only.
  ASSERT_TRUE(platform::protectMemory(address, 1, {true, false, false}));
  ASSERT_TRUE(platform::queryMemoryAccess(address, access));
  EXPECT_TRUE(access.read);
  EXPECT_FALSE(access.write);
  platform::freeNearMemory(block, 100);
  // Once the block is freed, the address is no longer mapped, so the query fails.
  EXPECT_FALSE(platform::queryMemoryAccess(address, access));
}

// Look-ups right after a change see the changed page and its untouched neighbours as they
// are, however often the protection changes.
TEST(MemoryProtection, OnePageChangesAndItsNeighboursKeepTheirAccess) {
  // This assumes 4096-byte pages. The three pages are first, middle and last, and only the middle
  // one is changed.
  constexpr std::size_t kPage = 4096;
  void* block =
      platform::allocateNearMemory(reinterpret_cast<std::uintptr_t>(&std::memcpy), 3 * kPage);
  ASSERT_NE(block, nullptr);
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const auto accessAt = [](std::uintptr_t address) {
    platform::MemoryAccess access;
    EXPECT_TRUE(platform::queryMemoryAccess(address, access));
    return std::string(access.read ? "r" : "-") + (access.write ? "w" : "-") +
           (access.execute ? "x" : "-");
  };
  const struct {
    platform::MemoryAccess middle;
    const char* expected;
  } steps[] = {{{true, false, false}, "r--"},
               {{}, "---"},
               {{true, true, false}, "rw-"},
               {{true, true, true}, "rwx"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.expected);
    // Each step changes the middle page only. The first page and the third must stay "rwx", which
    // shows the change reaches no neighbour.
    ASSERT_TRUE(platform::protectMemory(first + kPage, kPage, step.middle));
    EXPECT_EQ(accessAt(first), "rwx");
    EXPECT_EQ(accessAt(first + kPage), step.expected);
    // This is the last byte of the middle page, while first + 2 * kPage is the first byte of the
    // third page.
    EXPECT_EQ(accessAt(first + 2 * kPage - 1), step.expected);
    EXPECT_EQ(accessAt(first + 2 * kPage), "rwx");
  }
  platform::freeNearMemory(block, 3 * kPage);
}

TEST(MemoryProtection, NearMemoryIsWithinRel32Reach) {
  static const char anchor = 0;
  const auto near = reinterpret_cast<std::uintptr_t>(&anchor);
  void* blocks[8];
  for (void*& block : blocks) {
    block = platform::allocateNearMemory(near, 64);
    ASSERT_NE(block, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    // 0x80000000 is 2^31, the reach of a signed 32-bit displacement. For a block above the anchor,
    // the distance is measured to its far end, address + 64.
    const std::uintptr_t distance = address > near ? address + 64 - near : near - address;
    EXPECT_LT(distance, std::uintptr_t{0x80000000});
    // Each byte of the block is written, showing the block is writable as well as mapped.
    std::memset(block, 0xC3, 64);
  }
  for (void* block : blocks) {
    platform::freeNearMemory(block, 64);
  }
}

}  // namespace
