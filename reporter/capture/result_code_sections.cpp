#include "reporter/capture/result_code_sections.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/capture/result_code_boundaries.h"

namespace zentralog {

namespace {

// A boundary added for a section of a loaded module.
struct AddedSection {
  std::uintptr_t moduleHandle;
  std::string moduleFileName;
  std::uintptr_t start;
  std::uintptr_t end;
};

// A loaded module whose file was read for the first `names` registered names.
struct ScannedModule {
  std::uintptr_t moduleHandle;
  std::string moduleFileName;
  std::size_t names;
};

struct SectionRegistry {
  // Held while a module's file is read as well, so that adding and removing the
  // boundaries of modules keep their order.
  std::mutex lock;
  std::vector<std::string> names;
  std::vector<AddedSection> added;
  // Reading a file costs far more than remembering it was read: the modules of the
  // program's start are read when a name is registered, and not again when the next load
  // attaches every module it has not seen yet.
  std::vector<ScannedModule> scanned;
};

// Never destroyed: modules may be loaded while static objects are destroyed.
SectionRegistry& sectionRegistry() {
  static SectionRegistry* const registry = new SectionRegistry;
  return *registry;
}

template <typename Record>
bool isOf(const Record& record, const platform::LoadedModule& module) {
  return record.moduleHandle == module.handle && record.moduleFileName == module.fileName;
}

// The record of how far `module` was read, made when there is none.
ScannedModule& scannedRecord(SectionRegistry& registry, const platform::LoadedModule& module) {
  const auto known =
      std::find_if(registry.scanned.begin(), registry.scanned.end(),
                   [&module](const ScannedModule& scanned) { return isOf(scanned, module); });
  if (known != registry.scanned.end()) {
    return *known;
  }
  return registry.scanned.emplace_back(ScannedModule{module.handle, module.fileName, 0});
}

// Adds the sections `names` of `module` under the registry's lock; the number found.
std::size_t addSections(SectionRegistry& registry, const platform::LoadedModule& module,
                        std::span<const std::string> names) {
  platform::MappedFile file;
  platform::ElfImage image;
  if (names.empty() || !file.open(module.fileName) || !image.parse(file.bytes())) {
    return 0;
  }
  const std::uintptr_t bias = module.handle - image.loadBase();
  std::size_t found = 0;
  for (const std::string& name : names) {
    const std::optional<platform::ElfSection> section = image.section(name);
    // A section that is not loaded has no address.
    if (!section || section->address == 0 || section->bytes.empty()) {
      continue;
    }
    const AddedSection added{module.handle, module.fileName, bias + section->address,
                             bias + section->address + section->bytes.size()};
    if (!addResultCodeBoundary(added.start, added.end)) {
      continue;
    }
    ++found;
    if (std::none_of(registry.added.begin(), registry.added.end(), [&](const AddedSection& old) {
          return isOf(old, module) && old.start == added.start && old.end == added.end;
        })) {
      registry.added.push_back(added);
    }
  }
  return found;
}

}  // namespace

std::size_t registerResultCodeSection(const std::string& sectionName) {
  if (sectionName.empty()) {
    return 0;
  }
  SectionRegistry& registry = sectionRegistry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  auto named = std::find(registry.names.begin(), registry.names.end(), sectionName);
  if (named == registry.names.end()) {
    named = registry.names.insert(named, sectionName);
  }
  const auto index = static_cast<std::size_t>(named - registry.names.begin());
  // Registered before the modules are listed: a module loaded meanwhile is either listed
  // here or attached with the name already known.
  std::size_t modules = 0;
  for (const platform::LoadedModule& module : platform::enumerateLoadedModules()) {
    if (addSections(registry, module, std::span(&sectionName, 1)) != 0) {
      ++modules;
    }
    ScannedModule& scanned = scannedRecord(registry, module);
    if (scanned.names == index) {
      scanned.names = index + 1;
    }
  }
  return modules;
}

std::size_t addResultCodeSectionsOf(const platform::LoadedModule& module) {
  SectionRegistry& registry = sectionRegistry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  ScannedModule& scanned = scannedRecord(registry, module);
  const std::span<const std::string> unread = std::span(registry.names).subspan(scanned.names);
  scanned.names = registry.names.size();
  return addSections(registry, module, unread);
}

void removeResultCodeSectionsOfUnloaded(std::span<const platform::LoadedModule> loaded) {
  SectionRegistry& registry = sectionRegistry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  const auto unloaded = std::partition(
      registry.added.begin(), registry.added.end(), [loaded](const AddedSection& section) {
        return std::any_of(
            loaded.begin(), loaded.end(),
            [&section](const platform::LoadedModule& module) { return isOf(section, module); });
      });
  for (auto section = unloaded; section != registry.added.end(); ++section) {
    // A module loaded in its place may hold the same range.
    if (std::none_of(registry.added.begin(), unloaded, [&section](const AddedSection& kept) {
          return kept.start == section->start && kept.end == section->end;
        })) {
      removeResultCodeBoundary(section->start, section->end);
    }
  }
  registry.added.erase(unloaded, registry.added.end());
  std::erase_if(registry.scanned, [loaded](const ScannedModule& scanned) {
    return std::none_of(loaded.begin(), loaded.end(),
                        [&scanned](const platform::LoadedModule& m) { return isOf(scanned, m); });
  });
}

}  // namespace zentralog
