/*
 * Keeps module records in a vector sorted by handle, so a binary search finds the one record that
 * can hold an address. Lookups search the known records first and enumerate the loaded modules
 * only on a miss; the new record goes in through add, which keeps the order. EnumerateModules
 * drops stale records before listing, so a module reloaded at the same handle gets a fresh record.
 */
#include "reporter/debuginfo/zentra_modules_list.h"

#include <algorithm>

#include "platform/loaded_modules.h"

namespace zentralog {

namespace {

// Records made here read code from process memory and get no password callback.
std::unique_ptr<TZentraModuleInfo> describeLoaded(const platform::LoadedModule& loaded,
                                                  TModuleType type,
                                                  TZentraModuleInfo::DebugData debugData) {
  return std::make_unique<TZentraModuleInfo>(loaded.handle, loaded.end, loaded.fileName, type,
                                             TZentraModuleInfo::CodeAccess::kProcessMemory,
                                             debugData);
}

TModuleType typeOf(const platform::LoadedModule& loaded) {
  return loaded.isMainProgram ? mtProgram : mtLibrary;
}

}  // namespace

TZentraModuleInfo* TZentraModulesList::add(std::unique_ptr<TZentraModuleInfo> module) {
  // upper_bound puts the new record after any with an equal handle, so the vector stays sorted.
  const auto at = std::upper_bound(
      modules_.begin(), modules_.end(), module->handle(),
      [](std::uintptr_t handle, const auto& record) { return handle < record->handle(); });
  return modules_.insert(at, std::move(module))->get();
}

TZentraModuleInfo* TZentraModulesList::findRecord(std::uintptr_t address) const {
  // Only the record just before the first handle above the address can hold it. For example, with
  // handles 0x1000 and 0x5000, address 0x5200 gives end; stepping back lands on 0x5000, whose
  // range is then tested.
  auto at = std::upper_bound(
      modules_.begin(), modules_.end(), address,
      [](std::uintptr_t value, const auto& record) { return value < record->handle(); });
  if (at == modules_.begin()) {
    return nullptr;
  }
  --at;
  return (*at)->contains(address) ? at->get() : nullptr;
}

TZentraModuleInfo* TZentraModulesList::LookupModule(std::uintptr_t handle) {
  // findRecord also matches an address inside another module, so only an exact handle counts as
  // known.
  if (TZentraModuleInfo* known = findRecord(handle); known && known->handle() == handle) {
    return known;
  }
  for (const platform::LoadedModule& loaded : platform::enumerateLoadedModules()) {
    if (loaded.handle == handle) {
      return add(describeLoaded(loaded, typeOf(loaded), TZentraModuleInfo::DebugData::kRead));
    }
  }
  return nullptr;
}

TZentraModuleInfo* TZentraModulesList::LookupModuleOfAddress(std::uintptr_t address) {
  if (TZentraModuleInfo* known = findRecord(address)) {
    return known;
  }
  for (const platform::LoadedModule& loaded : platform::enumerateLoadedModules()) {
    if (address >= loaded.handle && address < loaded.end) {
      return add(describeLoaded(loaded, typeOf(loaded), TZentraModuleInfo::DebugData::kRead));
    }
  }
  return nullptr;
}

void TZentraModulesList::dropStaleModules() {
  dropStaleModules(platform::enumerateLoadedModules());
}

void TZentraModulesList::dropStaleModules(const std::vector<platform::LoadedModule>& loaded) {
  std::erase_if(modules_, [&loaded](const std::unique_ptr<TZentraModuleInfo>& record) {
    const bool stillLoaded =
        std::any_of(loaded.begin(), loaded.end(), [&record](const platform::LoadedModule& m) {
          return m.handle == record->handle() && m.fileName == record->fileName();
        });
    // A changed last-write time also drops the record, even when the handle and name still match.
    return !stillLoaded || !record->fileUnchanged();
  });
}

void TZentraModulesList::EnumerateModules() {
  const std::vector<platform::LoadedModule> loadedModules = platform::enumerateLoadedModules();
  dropStaleModules(loadedModules);
  for (const platform::LoadedModule& loaded : loadedModules) {
    if (TZentraModuleInfo* known = findRecord(loaded.handle);
        !known || known->handle() != loaded.handle) {
      // Records listed here get mtUnknown and skip debug data, unlike those made by the lookups.
      add(describeLoaded(loaded, mtUnknown, TZentraModuleInfo::DebugData::kSkip));
    }
  }
}

TZentraModulesList& processModules() {
  static TZentraModulesList list;
  return list;
}

}  // namespace zentralog
