// The import slots (GOT entries) of a loaded ELF object, found through its dynamic section.
#ifndef PLATFORM_IMPORT_SLOTS_H_
#define PLATFORM_IMPORT_SLOTS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ImportSlot {
  // Where the 8-byte pointer is stored; in a full-RELRO object the page is read-only.
  std::uintptr_t address = 0;
  std::string symbolName;
  // The file named by the symbol's version requirement ("libc.so.6"); empty for
  // unversioned symbols.
  std::string versionFile;
};

// Which relocated pointers of an object count as its slots.
enum class SlotKinds {
  // JUMP_SLOT and GLOB_DAT relocations: the object's imports.
  kImports,
  // Those, and the 64-bit absolute pointers to a symbol without addend (R_X86_64_64), such
  // as the pointer to the personality routine that the frame descriptions name.
  kImportsAndSymbolPointers,
};

// The slots to list: those of `kinds` and, when `symbols` is not empty, only those of the
// symbols it names (the others cost no copy of their names).
struct SlotFilter {
  SlotKinds kinds = SlotKinds::kImports;
  std::span<const std::string_view> symbols;
};

// Every slot that `filter` takes of the loaded object whose handle (load bias plus its lowest
// load segment, as in LoadedModule) is `handle`. False when no loaded object has that handle
// or the object has no dynamic symbol table. Takes the loader's lock: not for signal handlers.
bool enumerateImportSlots(std::uintptr_t handle, std::vector<ImportSlot>& slots,
                          const SlotFilter& filter = {});

// The address of `symbol` as exported by the loaded object whose file name (full path or
// base name) is `moduleName`; nullptr when that object is not loaded or does not export
// the symbol. Never loads an object.
void* findExport(const std::string& moduleName, const std::string& symbol);

// The address that the loader binds an import of `symbol` to in the global scope (the
// program and the objects loaded with it, in their order); nullptr when none exports it.
// Never loads an object; takes the loader's lock.
void* findGlobalExport(const std::string& symbol);

}  // namespace platform

#endif  // PLATFORM_IMPORT_SLOTS_H_
