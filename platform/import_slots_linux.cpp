// Import slots read from the dynamic section of loaded objects (dl_iterate_phdr).
#include "import_slots.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "platform/module_handle_linux.h"

namespace platform {

namespace {

// The tables found through the dynamic section. Pointers stay null, and sizes stay zero, when the
// section has no such tag. Both relocation sizes are in bytes.
struct DynamicTables {
  const ElfW(Sym) * symbols = nullptr;
  const char* strings = nullptr;
  const ElfW(Rela) * pltRelocations = nullptr;
  std::size_t pltRelocationsSize = 0;
  const ElfW(Rela) * relocations = nullptr;
  std::size_t relocationsSize = 0;
  const ElfW(Half) * versionIndexes = nullptr;
  const ElfW(Verneed) * versionNeeds = nullptr;
  std::size_t versionNeedCount = 0;
};

// State passed through dl_iterate_phdr's void pointer. `found` is set when the handle matches, and
// `hasSymbols` when that object also has symbol and string tables.
struct SearchContext {
  std::uintptr_t handle;
  std::vector<ImportSlot>* slots;
  const SlotFilter* filter;
  bool found = false;
  bool hasSymbols = false;
};

// The loader relocates the pointers of the dynamic section in place, except in the vDSO.
template <typename T>
const T* dynamicPointer(ElfW(Addr) value, std::uintptr_t bias) {
  // A value below the bias is taken as an unrelocated offset. Example: bias 0x7f0000000000 and
  // value 0x3a8 give 0x7f00000003a8. A value that is already relocated is at least the bias and is
  // returned unchanged.
  return reinterpret_cast<const T*>(value < bias ? value + bias : value);
}

DynamicTables readDynamic(const dl_phdr_info* info) {
  DynamicTables tables;
  const ElfW(Dyn)* dynamic = nullptr;
  // The address is the bias plus p_vaddr. If there is more than one PT_DYNAMIC header, the last
  // one wins.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
  }
  // Without a dynamic section every field stays empty, and the caller reports that the object has
  // no symbol table.
  if (dynamic == nullptr) {
    return tables;
  }
  const std::uintptr_t bias = info->dlpi_addr;
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_SYMTAB:
        tables.symbols = dynamicPointer<ElfW(Sym)>(entry->d_un.d_ptr, bias);
        break;
      case DT_STRTAB:
        tables.strings = dynamicPointer<char>(entry->d_un.d_ptr, bias);
        break;
      case DT_JMPREL:
        tables.pltRelocations = dynamicPointer<ElfW(Rela)>(entry->d_un.d_ptr, bias);
        break;
      case DT_PLTRELSZ:
        tables.pltRelocationsSize = entry->d_un.d_val;
        break;
      case DT_RELA:
        tables.relocations = dynamicPointer<ElfW(Rela)>(entry->d_un.d_ptr, bias);
        break;
      case DT_RELASZ:
        tables.relocationsSize = entry->d_un.d_val;
        break;
      case DT_VERSYM:
        tables.versionIndexes = dynamicPointer<ElfW(Half)>(entry->d_un.d_ptr, bias);
        break;
      case DT_VERNEED:
        tables.versionNeeds = dynamicPointer<ElfW(Verneed)>(entry->d_un.d_ptr, bias);
        break;
      case DT_VERNEEDNUM:
        tables.versionNeedCount = entry->d_un.d_val;
        break;
      default:
        break;
    }
  }
  return tables;
}

std::string versionFileOf(const DynamicTables& tables, std::size_t symbolIndex) {
  if (tables.versionIndexes == nullptr || tables.versionNeeds == nullptr) {
    return {};
  }
  // The mask drops the hidden bit (0x8000). Indexes 0 and 1 mark local and unversioned global
  // symbols, which have no version file.
  const unsigned index = tables.versionIndexes[symbolIndex] & 0x7FFF;
  if (index < 2) {
    return {};
  }
  const auto* need = tables.versionNeeds;
  // Entries are chained by byte offsets (vn_aux, vna_next, vn_next). A vn_next of 0 ends the chain
  // before versionNeedCount is reached.
  for (std::size_t n = 0; n < tables.versionNeedCount; ++n) {
    const auto* aux =
        reinterpret_cast<const ElfW(Vernaux)*>(reinterpret_cast<const char*>(need) + need->vn_aux);
    for (unsigned a = 0; a < need->vn_cnt; ++a) {
      if (aux->vna_other == index) {
        // vn_file is an offset into the dynamic string table.
        return tables.strings + need->vn_file;
      }
      aux = reinterpret_cast<const ElfW(Vernaux)*>(reinterpret_cast<const char*>(aux) +
                                                   aux->vna_next);
    }
    if (need->vn_next == 0) {
      break;
    }
    need =
        reinterpret_cast<const ElfW(Verneed)*>(reinterpret_cast<const char*>(need) + need->vn_next);
  }
  return {};
}

// JUMP_SLOT and GLOB_DAT always count. R_X86_64_64 counts only under kImportsAndSymbolPointers and
// only with a zero addend.
bool hasSlotKind(const ElfW(Rela) & relocation, SlotKinds kinds) {
  const auto type = ELF64_R_TYPE(relocation.r_info);
  if (type == R_X86_64_JUMP_SLOT || type == R_X86_64_GLOB_DAT) {
    return true;
  }
  return kinds == SlotKinds::kImportsAndSymbolPointers && type == R_X86_64_64 &&
         relocation.r_addend == 0;
}

// Compares without measuring `symbol` first: most symbols differ from every wanted name
// in their first characters.
bool isWanted(const char* symbol, const SlotFilter& filter) {
  // An empty list takes every symbol. Example: the wanted name "malloc" matches the first 6
  // characters of "malloc_usable_size", but symbol[6] is '_', not 0, so it is rejected. strncmp
  // stops at the NUL of a shorter symbol.
  return filter.symbols.empty() ||
         std::any_of(filter.symbols.begin(), filter.symbols.end(), [symbol](std::string_view name) {
           return std::strncmp(symbol, name.data(), name.size()) == 0 && symbol[name.size()] == 0;
         });
}

void collectSlots(const DynamicTables& tables, const ElfW(Rela) * relocations, std::size_t size,
                  std::uintptr_t bias, const SlotFilter& filter, std::vector<ImportSlot>& slots) {
  if (relocations == nullptr) {
    return;
  }
  // The size is in bytes. Example: 720 bytes of 24-byte Elf64_Rela entries give 30 relocations.
  for (std::size_t n = 0; n < size / sizeof(ElfW(Rela)); ++n) {
    const ElfW(Rela)& relocation = relocations[n];
    const auto symbolIndex = ELF64_R_SYM(relocation.r_info);
    // Symbol index 0 is the null symbol, so relocations that name no symbol are skipped.
    if (!hasSlotKind(relocation, filter.kinds) || symbolIndex == 0) {
      continue;
    }
    const char* symbol = tables.strings + tables.symbols[symbolIndex].st_name;
    if (!isWanted(symbol, filter)) {
      continue;
    }
    ImportSlot slot;
    // r_offset is relative to the load bias. The address is where the pointer is stored, not the
    // pointer's target.
    slot.address = bias + relocation.r_offset;
    slot.symbolName = symbol;
    slot.versionFile = versionFileOf(tables, symbolIndex);
    slots.push_back(std::move(slot));
  }
}

// Returning 0 lets dl_iterate_phdr go on to the next object. Returning 1 stops it once the object
// with the wanted handle has been handled.
int collectFromObject(dl_phdr_info* info, size_t, void* data) {
  auto* context = static_cast<SearchContext*>(data);
  if (moduleHandleOf(*info) != context->handle) {
    return 0;
  }
  context->found = true;
  const DynamicTables tables = readDynamic(info);
  // The object was found but has no tables: the search stops and `hasSymbols` stays false.
  if (tables.symbols == nullptr || tables.strings == nullptr) {
    return 1;
  }
  context->hasSymbols = true;
  // PLT relocations are listed first, then DT_RELA, so slots appear in that order.
  collectSlots(tables, tables.pltRelocations, tables.pltRelocationsSize, info->dlpi_addr,
               *context->filter, *context->slots);
  collectSlots(tables, tables.relocations, tables.relocationsSize, info->dlpi_addr,
               *context->filter, *context->slots);
  return 1;
}

}  // namespace

bool enumerateImportSlots(std::uintptr_t handle, std::vector<ImportSlot>& slots,
                          const SlotFilter& filter) {
  // Slots are appended to `slots`, which is never cleared, so entries it already held are kept.
  SearchContext context{handle, &slots, &filter};
  dl_iterate_phdr(collectFromObject, &context);
  return context.found && context.hasSymbols;
}

void* findExport(const std::string& moduleName, const std::string& symbol) {
  // RTLD_NOLOAD returns a handle only for an object that is already loaded. dlclose then drops the
  // reference this call took.
  void* module = dlopen(moduleName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (module == nullptr) {
    return nullptr;
  }
  void* address = dlsym(module, symbol.c_str());
  dlclose(module);
  return address;
}

void* findGlobalExport(const std::string& symbol) {
  // RTLD_DEFAULT searches the global scope in load order, as binding an import does.
  return dlsym(RTLD_DEFAULT, symbol.c_str());
}

}  // namespace platform
