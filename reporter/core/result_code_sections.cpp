#include "reporter/core/result_code_sections.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/core/result_code_boundaries.h"

namespace zentralog {

namespace {

struct SectionNames {
  std::mutex lock;
  std::vector<std::string> names;
};

// Never destroyed: modules may be loaded while static objects are destroyed.
SectionNames& sectionNames() {
  static SectionNames* const names = new SectionNames;
  return *names;
}

std::vector<std::string> registeredNames() {
  SectionNames& sections = sectionNames();
  const std::lock_guard<std::mutex> guard(sections.lock);
  return sections.names;
}

std::size_t addSections(const platform::LoadedModule& module, std::span<const std::string> names) {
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
    const std::uintptr_t start = bias + section->address;
    if (zl::addResultCodeBoundary(start, start + section->bytes.size())) {
      ++found;
    }
  }
  return found;
}

}  // namespace

std::size_t registerResultCodeSection(const std::string& sectionName) {
  if (sectionName.empty()) {
    return 0;
  }
  {
    SectionNames& sections = sectionNames();
    const std::lock_guard<std::mutex> guard(sections.lock);
    if (std::find(sections.names.begin(), sections.names.end(), sectionName) ==
        sections.names.end()) {
      sections.names.push_back(sectionName);
    }
  }
  // Registered before the modules are listed: a module loaded meanwhile is either listed
  // here or attached with the name already known.
  std::size_t modules = 0;
  for (const platform::LoadedModule& module : platform::enumerateLoadedModules()) {
    if (addSections(module, std::span(&sectionName, 1)) != 0) {
      ++modules;
    }
  }
  return modules;
}

std::size_t addResultCodeSectionsOf(const platform::LoadedModule& module) {
  return addSections(module, registeredNames());
}

}  // namespace zentralog
