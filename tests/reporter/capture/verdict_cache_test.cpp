// The verdict cache keeps the ten newest verdicts.
#include "reporter/capture/verdict_cache.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

// Builds a key that differs from the others only in its address, with the type and handler anchor
// fixed, so each test varies one part at a time.
VerdictKey keyFor(uintptr_t address) {
  return VerdictKey{&typeid(int), address, 0x7000};
}

// The frame count doubles as a tag: a later lookup shows which store a hit came from by its
// catchingFrames.
HandlerVerdict verdictWith(uint32_t frames) {
  HandlerVerdict verdict;
  verdict.handled = true;
  verdict.catchingFrames = frames;
  verdict.firstKind = HandlerFrameKind::kCatchByClass;
  return verdict;
}

TEST(VerdictCache, EleventhVerdictPushesOutTheOldest) {
  VerdictCache cache;
  // Addresses 1 to kCapacity + 1 are stored in order, one more than fits, so address 1 is the
  // oldest and the only one pushed out.
  for (uint32_t i = 1; i <= VerdictCache::kCapacity + 1; ++i) {
    cache.store(keyFor(i), verdictWith(i));
  }
  HandlerVerdict found;
  EXPECT_FALSE(cache.lookup(keyFor(1), found));
  for (uint32_t i = 2; i <= VerdictCache::kCapacity + 1; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(cache.lookup(keyFor(i), found));
    EXPECT_EQ(found.catchingFrames, i);
    EXPECT_EQ(found.firstKind, HandlerFrameKind::kCatchByClass);
  }
}

// Each case changes one part of the stored key; only the exact key hits, so every part, the
// trailing flag included, takes part in matching.
TEST(VerdictCache, KeyPartsAllCount) {
  VerdictCache cache;
  const VerdictKey key{&typeid(int), 0x401000, 0x7000};
  cache.store(key, verdictWith(3));
  HandlerVerdict found;
  const struct {
    const char* name;
    VerdictKey key;
    bool hit;
  } cases[] = {
      {"same key", key, true},
      {"other type", {&typeid(long), 0x401000, 0x7000}, false},
      {"other address", {&typeid(int), 0x401001, 0x7000}, false},
      {"other handler anchor", {&typeid(int), 0x401000, 0x7008}, false},
      {"starting up or shutting down", {&typeid(int), 0x401000, 0x7000, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cache.lookup(c.key, found), c.hit);
  }
}

TEST(VerdictCache, StoringAKeyAgainRefreshesIt) {
  VerdictCache cache;
  for (uint32_t i = 1; i <= VerdictCache::kCapacity; ++i) {
    cache.store(keyFor(i), verdictWith(i));
  }
  // Key 1 becomes the newest: the next store drops key 2 instead.
  cache.store(keyFor(1), verdictWith(100));
  cache.store(keyFor(50), verdictWith(50));
  HandlerVerdict found;
  // Storing key 1 again also replaced its verdict, so the hit carries 100 rather than 1.
  ASSERT_TRUE(cache.lookup(keyFor(1), found));
  EXPECT_EQ(found.catchingFrames, 100u);
  EXPECT_FALSE(cache.lookup(keyFor(2), found));
  // After clear, even the freshly refreshed key misses.
  cache.clear();
  EXPECT_FALSE(cache.lookup(keyFor(1), found));
}

}  // namespace
}  // namespace zentralog
