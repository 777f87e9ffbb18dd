/*
 * Publishes each change of one module's options: `Apply` saves a flag byte 1 followed by the
 * options stream under the module's load address, and the destructor removes that copy once any
 * publish has succeeded. On the main module, the `HandlingEnabled` and `FreezeDetection` setters
 * store without counting a change and restart or stop the freeze watcher through the switch
 * installed with `setFreezeWatcherSwitch`.
 */
#include "reporter/config/zentra_module_options_ex.h"

#include <atomic>
#include <vector>

#include "reporter/config/shared_options.h"

namespace zentralog {

namespace {

std::atomic<FreezeWatcherSwitch> freezeWatcherSwitch{nullptr};

}  // namespace

void setFreezeWatcherSwitch(FreezeWatcherSwitch freezeSwitch) {
  freezeWatcherSwitch.store(freezeSwitch);
}

TZentraModuleOptionsEx::TZentraModuleOptionsEx(std::string moduleFileName, bool notify,
                                               std::uintptr_t loadAddress, bool mainModule)
    : TZentraModuleOptions(std::move(moduleFileName), notify),
      loadAddress_(loadAddress),
      mainModule_(mainModule) {}

TZentraModuleOptionsEx::~TZentraModuleOptionsEx() {
  if (published_) {
    removeSharedOptions(loadAddress_);
  }
}

void TZentraModuleOptionsEx::Apply() {
  // Brace initialisation gives one byte of value 1; `SaveToStream` appends after it.
  std::vector<std::uint8_t> content{1};
  SaveToStream(content);
  // Once a publish succeeds, `published_` stays true, even if later publishes fail.
  published_ = publishSharedOptions(loadAddress_, content) || published_;
}

void TZentraModuleOptionsEx::SetHandlingEnabled(bool value) {
  if (!mainModule_) {
    TZentraModuleOptions::SetHandlingEnabled(value);
  } else if (value != HandlingEnabled()) {
    storeHandlingEnabled(value);
    switchFreezeWatcher();
  }
}

void TZentraModuleOptionsEx::SetFreezeDetection(bool value) {
  if (!mainModule_) {
    TZentraModuleOptions::SetFreezeDetection(value);
  } else if (value != FreezeDetection()) {
    storeFreezeDetection(value);
    switchFreezeWatcher();
  }
}

void TZentraModuleOptionsEx::switchFreezeWatcher() {
  // Loaded once, so the null check and the call use the same pointer.
  if (const FreezeWatcherSwitch freezeSwitch = freezeWatcherSwitch.load()) {
    freezeSwitch(HandlingEnabled() && FreezeDetection());
  }
}

}  // namespace zentralog
