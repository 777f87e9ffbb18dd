/*
 * Chooses the source of binary JCL debug data for one module: the module's non-empty "JCLDEBUG"
 * section first, else the whole ".jdbg" file beside it.
 */
#include "reporter/debuginfo/debug_info_jedy.h"

#include "reporter/debuginfo/debug_file_name.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

TZLDebugInfoJedy::TZLDebugInfoJedy(const TZentraModuleInfo& module) : TZLDebugInfoSource(module) {
  if (const std::optional<platform::ElfSection> section = module.elfImage().section("JCLDEBUG");
      section && !section->bytes.empty()) {
    sectionStream_.emplace(section->bytes);
    // The scanner only views these bytes, so sectionStream_ must not be replaced while scanner_
    // exists.
    scanner_ = std::make_unique<TZLBinDebugScanner>(sectionStream_->Memory());
    return;
  }
  if (std::optional<std::vector<std::uint8_t>> bytes =
          readWholeFile<std::vector<std::uint8_t>>(debugFileName(module.fileName(), ".jdbg"))) {
    fileData_ = std::move(*bytes);
    scanner_ = std::make_unique<TZLBinDebugScanner>(fileData_);
  }
}

}  // namespace zentralog
