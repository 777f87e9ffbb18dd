// ELF sections that hold entry points turning exceptions into result codes, registered by
// name: their ranges in the loaded modules become result-code boundaries.
#ifndef REPORTER_CAPTURE_RESULT_CODE_SECTIONS_H_
#define REPORTER_CAPTURE_RESULT_CODE_SECTIONS_H_

#include <cstddef>
#include <span>
#include <string>

#include "platform/loaded_modules.h"

namespace zentralog {

// Makes the section `sectionName` of every loaded module a result-code boundary, and of
// every module loaded later, when the program carries the load interception. Returns
// the number of modules loaded now that hold the section. Thread-safe; reads the files of
// the loaded modules. A damaged or unreadable file is passed over.
std::size_t registerResultCodeSection(const std::string& sectionName);

// Adds the ranges of the registered sections that `module` holds, reading its file only for
// the names it was not read for yet; the number of sections found then. Thread-safe.
std::size_t addResultCodeSectionsOf(const platform::LoadedModule& module);

// Removes the ranges added for modules that are not among `loaded` (all loaded modules):
// code loaded later in their place must not count as a boundary. Thread-safe.
void removeResultCodeSectionsOfUnloaded(std::span<const platform::LoadedModule> loaded);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_RESULT_CODE_SECTIONS_H_
