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

struct SectionRegistry {
  // Held while a module's file is read as well, so that adding and removing the
  // boundaries of modules keep their order.
  std::mutex lock;
  std::vector<std::string> names;
  std::vector<AddedSection> added;
};

// Never destroyed: modules may be loaded while static objects are destroyed.
SectionRegistry& sectionRegistry() {
  static SectionRegistry* const registry = new SectionRegistry;
  return *registry;
}

bool isOf(const AddedSection& section, const platform::LoadedModule& module) {
  return section.moduleHandle == module.handle && section.moduleFileName == module.fileName;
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
  if (std::find(registry.names.begin(), registry.names.end(), sectionName) ==
      registry.names.end()) {
    registry.names.push_back(sectionName);
  }
  // Registered before the modules are listed: a module loaded meanwhile is either listed
  // here or attached with the name already known.
  std::size_t modules = 0;
  for (const platform::LoadedModule& module : platform::enumerateLoadedModules()) {
    if (addSections(registry, module, std::span(&sectionName, 1)) != 0) {
      ++modules;
    }
  }
  return modules;
}

std::size_t addResultCodeSectionsOf(const platform::LoadedModule& module) {
  SectionRegistry& registry = sectionRegistry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  return addSections(registry, module, registry.names);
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
}

}  // namespace zentralog
