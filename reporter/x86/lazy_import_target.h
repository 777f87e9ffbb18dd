// The procedure that an import stub will reach once the loader binds its slot.
#ifndef REPORTER_X86_LAZY_IMPORT_TARGET_H_
#define REPORTER_X86_LAZY_IMPORT_TARGET_H_

#include <cstdint>
#include <string>

namespace zentralog {

class TZentraModulesList;

struct LazyImportTarget {
  // The relocation symbol of the stub's slot ("malloc"); empty when none was found.
  std::string symbol;
  // The procedure that the loader will bind the slot to; 0 when no loaded object exports
  // the symbol.
  std::uintptr_t address = 0;
};

// For a 64-bit import stub at `address` whose slot still leads back into the stub's own
// module (lazy binding: the slot holds the module's resolver entry), the slot's relocation
// symbol and the export the loader will bind it to. An empty result for any other address
// or slot. Takes the loader's lock: not for signal handlers or while threads are stopped.
LazyImportTarget FindLazyImportTarget(TZentraModulesList& modules, std::uintptr_t address);

}  // namespace zentralog

#endif  // REPORTER_X86_LAZY_IMPORT_TARGET_H_
