/*
 * Looks for the linker map file beside a module and, when it is a regular file, scans its whole
 * text.
 */
#include "reporter/debuginfo/debug_info_map.h"

#include <filesystem>

#include "reporter/debuginfo/debug_file_name.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

TZLDebugInfoMap::TZLDebugInfoMap(const TZentraModuleInfo& module) : TZLDebugInfoSource(module) {
  const std::string fileName = debugFileName(module.fileName(), ".map");
  std::error_code error;
  // The error_code overload turns a failed check into false instead of throwing.
  hasData_ = std::filesystem::is_regular_file(fileName, error);
  if (!hasData_) {
    return;
  }
  scanner_ = std::make_unique<TZLMapScanner>(readWholeFile(fileName).value_or(std::string()));
}

}  // namespace zentralog
