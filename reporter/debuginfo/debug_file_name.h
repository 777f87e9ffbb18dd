// Names of the debug files that sit next to a module.
#ifndef REPORTER_DEBUGINFO_DEBUG_FILE_NAME_H_
#define REPORTER_DEBUGINFO_DEBUG_FILE_NAME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentralog {

// The module's file name with its extension replaced by `extension` (".map", ".tds",
// ".jdbg"), or added when it has none.
std::string debugFileName(const std::string& moduleFileName, const char* extension);

// The whole content of a file; nullopt when it does not exist or cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& fileName);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_DEBUG_FILE_NAME_H_
