// The per-module options: the freeze watcher follows the main module's switches.
#include "reporter/config/zentra_module_options_ex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace zentralog {
namespace {

std::vector<bool> switches;

void recordSwitch(bool run) {
  switches.push_back(run);
}

TEST(TZentraModuleOptionsEx, MainModuleSwitchesTheFreezeWatcherOnChanges) {
  switches.clear();
  setFreezeWatcherSwitch(recordSwitch);
  TZentraModuleOptionsEx main("/opt/prog", false, 0x400000, /*mainModule=*/true);
  main.SetFreezeDetection(true);   // handling on as well: start
  main.SetFreezeDetection(true);   // no change: nothing
  main.SetHandlingEnabled(false);  // stop
  main.SetHandlingEnabled(true);   // start again
  main.SetFreezeDetection(false);  // stop
  EXPECT_THAT(switches, ::testing::ElementsAre(true, false, true, false));

  TZentraModuleOptionsEx other("/usr/lib/x.so", false, 0x7F0000000000, /*mainModule=*/false);
  other.SetFreezeDetection(true);
  EXPECT_TRUE(other.FreezeDetection());
  EXPECT_EQ(switches.size(), 4u);
  setFreezeWatcherSwitch(nullptr);
}

}  // namespace
}  // namespace zentralog
