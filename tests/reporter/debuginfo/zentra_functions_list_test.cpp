// Binary search of the exported-functions list.
#include "reporter/debuginfo/zentra_functions_list.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

TEST(TZentraFunctionsList, FindsTheFunctionThatHoldsTheAddress) {
  TZentraFunctionsList list;
  // A zero-size entry matches only its own address, 0x300.
  list.add({"third", 0x300, 0});
  list.add({"first", 0x100, 0x10});
  list.add({"second", 0x110, 0x20});
  // Same address and size as "second". After sort the list holds 3 entries and 0x110 finds
  // "second", so the duplicate is dropped.
  list.add({"alias", 0x110, 0x20});
  list.sort();
  ASSERT_EQ(list.size(), 3u);
  struct Case {
    std::uintptr_t address;
    const char* name;  // nullptr: none
  };
  // "first" covers 0x100..0x10F, "second" 0x110..0x12F, and 0x130..0x2FF is a gap.
  const Case cases[] = {
      {0x0FF, nullptr}, {0x100, "first"}, {0x10F, "first"}, {0x110, "second"}, {0x12F, "second"},
      {0x130, nullptr}, {0x2FF, nullptr}, {0x300, "third"}, {0x301, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const TZentraFunctionInfo* found = list.find(c.address);
    if (c.name == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, c.name);
    }
  }
  // An empty list finds nothing.
  EXPECT_EQ(TZentraFunctionsList().find(0x100), nullptr);
}

}  // namespace
}  // namespace zentralog
