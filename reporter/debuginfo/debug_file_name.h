// Names of the debug files that sit next to a module.
#ifndef REPORTER_DEBUGINFO_DEBUG_FILE_NAME_H_
#define REPORTER_DEBUGINFO_DEBUG_FILE_NAME_H_

#include <string>

namespace zentralog {

// The module's file name with its extension replaced by `extension` (".map", ".tds",
// ".jdbg"), or added when it has none.
std::string debugFileName(const std::string& moduleFileName, const char* extension);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_DEBUG_FILE_NAME_H_
