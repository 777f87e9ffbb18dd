/*
 * Holds the main module's options pointer in an atomic so any thread can read it; the pointer is
 * not owned here, and CurrentZentraLogOptions turns a missing registration into EAssertionFailed
 * with kNotActive.
 */
#include "reporter/config/current_options.h"

#include <atomic>

#include "reporter/config/zentra_errors.h"

namespace zentralog {

namespace {

std::atomic<TZentraModuleOptionsEx*> mainModuleOptions{nullptr};

constexpr const char* kNotActive =
    "\r\nCannot use 'CurrentZentraLogOptions' function without activate ZentraLog.\r\n"
    "To activate ZentraLog use the new IDE \"Project/ZentraLog Options...\" menu.";

}  // namespace

void setMainModuleOptions(TZentraModuleOptionsEx* options) {
  mainModuleOptions.store(options);
}

TZentraModuleOptionsEx& CurrentZentraLogOptions() {
  // Goes through registeredMainModuleOptions so both accessors share one atomic load.
  TZentraModuleOptionsEx* options = registeredMainModuleOptions();
  if (options == nullptr) {
    throw EAssertionFailed(kNotActive);
  }
  return *options;
}

TZentraModuleOptionsEx* registeredMainModuleOptions() {
  return mainModuleOptions.load();
}

}  // namespace zentralog
