// The display facts read from a real X server: the private 1280x900x24 Xvfb screen that
// display_facts_test.sh starts around this program.
#include <gtest/gtest.h>

#include "reporter/report/system_facts.h"

namespace zentralog {
namespace {

TEST(ReadSystemFacts, DisplayOfTheXServer) {
  const SystemFacts facts = readSystemFacts("");
  ASSERT_TRUE(facts.displayWidth && facts.displayHeight && facts.displayDepth);
  EXPECT_EQ(*facts.displayWidth, 1280);
  EXPECT_EQ(*facts.displayHeight, 900);
  EXPECT_EQ(*facts.displayDepth, 24);
  ASSERT_TRUE(facts.displayDpi);
  EXPECT_GT(*facts.displayDpi, 0);
}

}  // namespace
}  // namespace zentralog
