#include "reporter/debuginfo/pe_bor_td32_image.h"

#include "reporter/debuginfo/debug_file_name.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

// ELF modules carry no TD32 data of their own, so only the file next to the module counts.
TZLPeBorTD32Image::TZLPeBorTD32Image(const TZentraModuleInfo& module) {
  const std::optional<std::vector<std::uint8_t>> data =
      readWholeFile<std::vector<std::uint8_t>>(debugFileName(module.fileName(), ".tds"));
  if (data && TZLTD32InfoParser::IsTD32DebugInfoValid(*data)) {
    parser_ = std::make_unique<TZLTD32InfoParser>(*data);
  }
}

}  // namespace zentralog
