// Loading a module's options from its options block when its module description is made.
#ifndef REPORTER_CONFIG_MODULE_OPTIONS_LOADER_H_
#define REPORTER_CONFIG_MODULE_OPTIONS_LOADER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reporter/config/options_block.h"
#include "reporter/config/zentra_module_options.h"

namespace zentralog {

// The module to load, as its module description knows it.
struct ModuleOptionsSource {
  std::string fileName;
  std::uintptr_t loadAddress = 0;   // names the module's shared copy
  void* handle = nullptr;           // dlopen handle for the password-request exports; may be null
  bool reporterModule = false;      // the module in which this reporter runs
  bool withDebugData = true;        // false while gathering the modules list or the leak report
  void* exceptionRecord = nullptr;  // handed to "ZentraLog_PasswordRequestEventEx"
  // This reporter's own password request, asked when the module's own answer does not open
  // the block of a module other than the reporter's; may be empty.
  std::function<std::string()> ownPasswordRequest = {};
};

// What the module description keeps of the block.
struct ModuleBlockInfo {
  bool found = false;
  std::uint16_t version = kReporterBlockVersion;  // the reporter's own without a block
  double date = 0;
  std::vector<BlockLocation> locations;
  std::uint8_t leakSwitches = 0;
  std::uint8_t leakFromMainModule = 0;
  std::string password;
  std::uint8_t passwordValid = 1;  // 1 too when the block has no password check
  std::optional<std::vector<std::uint8_t>> debugData;
};

// The debug part of a module's block.
struct ModuleDebugData {
  std::string password;
  std::uint8_t passwordValid = 1;  // 1 too when the block has no password check
  std::vector<std::uint8_t> stream;
};

// Reads the module's block into `options` (which the caller made with the module's file
// name and notify on, so it holds the defaults). Without a block, or with a damaged one, the
// result has `found` false; options read before the damage keep their values. With debug
// data, the password is checked and left as the process-wide cipher key. For a module other
// than the reporter's, a shared copy of its options (flag byte not 0) then wins.
ModuleBlockInfo loadModuleOptions(TZentraModuleOptions& options, const ModuleOptionsSource& module);

// The debug part of the module's block: the password asked as loadModuleOptions asks it (and
// left as the process-wide cipher key) and the unpacked debug-data stream. Nothing when the
// block is missing or damaged, its debug data included; then no password is asked.
std::optional<ModuleDebugData> loadModuleDebugData(const ModuleOptionsSource& module);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_MODULE_OPTIONS_LOADER_H_
