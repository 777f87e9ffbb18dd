/*
 * Finds which symbol an unbound 64-bit import stub stands for. The stub decoder gives the slot and
 * its current target, and the module list gives the stub's module. Only a target that still lies
 * inside that module counts as unbound. The slot is then matched against the module's relocation
 * slots, and its symbol is looked up among the loaded exports.
 */
#include "reporter/x86/lazy_import_target.h"

#include <algorithm>
#include <vector>

#include "platform/import_slots.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/x86/import_jump.h"

namespace zentralog {

LazyImportTarget FindLazyImportTarget(TZentraModulesList& modules, std::uintptr_t address) {
  const std::uintptr_t slot = ImportJumpSlot(address, X86Mode::k64);
  const TZentraModuleInfo* module = modules.LookupModuleOfAddress(address);
  const std::uintptr_t bound = ResolveImportJump(address, X86Mode::k64);
  // A stub that is already bound leads out of its own module. An unreadable stub gives back
  // `address` itself. Either way the result is empty.
  if (slot == 0 || module == nullptr || bound == address || !module->contains(bound)) {
    return {};
  }
  std::vector<platform::ImportSlot> slots;
  if (!platform::enumerateImportSlots(module->handle(), slots)) {
    return {};
  }
  const auto found = std::find_if(slots.begin(), slots.end(), [slot](const auto& candidate) {
    return candidate.address == slot;
  });
  if (found == slots.end()) {
    return {};
  }
  // A slot with a non-empty versionFile is looked up among that file's exports; otherwise the
  // symbol is searched for globally.
  void* exported = found->versionFile.empty()
                       ? platform::findGlobalExport(found->symbolName)
                       : platform::findExport(found->versionFile, found->symbolName);
  return {found->symbolName, reinterpret_cast<std::uintptr_t>(exported)};
}

}  // namespace zentralog
