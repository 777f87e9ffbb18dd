// Writes a linker-style map file of a module: segments per source run, publics and line
// numbers, in the layout the map reader of the reporter takes.
#ifndef TOOLS_ZLBUILD_MAP_FILE_WRITER_H_
#define TOOLS_ZLBUILD_MAP_FILE_WRITER_H_

#include <string>

#include "tools/zlbuild/code_line_ranges.h"

namespace zlbuild {

// The map text. Procedure names are "Class.name" (or "name") with blanks removed and
// parentheses turned into brackets, since the reader ends a name at a blank or "(".
std::string mapFileText(const CodeLineRanges& code);

// Writes the map of `moduleFileName` next to it (its extension replaced by ".map"); false
// with `error` when the module cannot be read or the map not written.
bool writeModuleMapFile(const std::string& moduleFileName, std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_MAP_FILE_WRITER_H_
