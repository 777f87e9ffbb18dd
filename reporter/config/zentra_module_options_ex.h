// The options object of one module: publishes its changes to the module's shared copy, and
// on the main module switches the freeze watcher with `HandlingEnabled`/`FreezeDetection`.
#ifndef REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_EX_H_
#define REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_EX_H_

#include <cstdint>
#include <string>

#include "reporter/config/zentra_module_options.h"

namespace zentralog {

// Starts (true) or stops (false) the freeze watcher. Installed by the reporter's core; until
// then switching is a no-op.
using FreezeWatcherSwitch = void (*)(bool run);
void setFreezeWatcherSwitch(FreezeWatcherSwitch freezeSwitch);

class TZentraModuleOptionsEx final : public TZentraModuleOptions {
 public:
  // `loadAddress` names the module's shared copy; `mainModule` marks the options of the
  // process's main program.
  TZentraModuleOptionsEx(std::string moduleFileName, bool notify, std::uintptr_t loadAddress,
                         bool mainModule);
  // Removes the shared copy when this object published one.
  ~TZentraModuleOptionsEx() override;

  std::uintptr_t LoadAddress() const { return loadAddress_; }
  bool MainModule() const { return mainModule_; }

  // TZentraModuleOptions:
  // Replaces the shared copy with a flag byte 1 and the options stream.
  void Apply() override;
  void SetHandlingEnabled(bool value) override;
  void SetFreezeDetection(bool value) override;

 private:
  void switchFreezeWatcher();

  const std::uintptr_t loadAddress_;
  const bool mainModule_;
  bool published_ = false;
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_EX_H_
