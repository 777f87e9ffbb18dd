// The module records of this process, sorted by handle.
#ifndef REPORTER_DEBUGINFO_ZENTRA_MODULES_LIST_H_
#define REPORTER_DEBUGINFO_ZENTRA_MODULES_LIST_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/loaded_modules.h"
#include "reporter/debuginfo/zentra_module_info.h"

namespace zentralog {

// Owns its records. Lookups create a record the first time a loaded module is asked for.
// Not thread-safe: the reporter uses it from the thread that builds a report.
class TZentraModulesList final {
 public:
  // The record of the loaded module whose handle is `handle`, created on first use;
  // nullptr when no loaded module has that handle.
  TZentraModuleInfo* LookupModule(std::uintptr_t handle);

  // The record of the module that holds `address`, created on first use; nullptr when no
  // known or loaded module holds it.
  TZentraModuleInfo* LookupModuleOfAddress(std::uintptr_t address);

  // Drops stale records, then adds a record (type mtUnknown) for every loaded module not
  // yet listed.
  void EnumerateModules();

  // Drops records whose module is no longer loaded or whose file's last-write time changed.
  void dropStaleModules();

  // Takes a record made elsewhere (an offline file, a test's module); keeps the order.
  TZentraModuleInfo* add(std::unique_ptr<TZentraModuleInfo> module);

  std::size_t size() const { return modules_.size(); }
  TZentraModuleInfo& operator[](std::size_t index) const { return *modules_[index]; }

 private:
  TZentraModuleInfo* findRecord(std::uintptr_t address) const;
  // Drops the records that `loaded` does not list or whose file changed.
  void dropStaleModules(const std::vector<platform::LoadedModule>& loaded);

  std::vector<std::unique_ptr<TZentraModuleInfo>> modules_;
};

// The process-wide list the reporter describes its modules with.
TZentraModulesList& processModules();

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_ZENTRA_MODULES_LIST_H_
