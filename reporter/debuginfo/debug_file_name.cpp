/*
 * Swaps a module path's extension for a debug file's, e.g. "app.so" with ".map" gives "app.map".
 */
#include "reporter/debuginfo/debug_file_name.h"

#include <filesystem>

namespace zentralog {

std::string debugFileName(const std::string& moduleFileName, const char* extension) {
  return std::filesystem::path(moduleFileName).replace_extension(extension).string();
}

}  // namespace zentralog
