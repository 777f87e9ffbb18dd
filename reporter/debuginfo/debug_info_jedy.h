// The external debug source made of binary JCL debug data: the module's "JCLDEBUG"
// section, else the ".jdbg" file next to it.
#ifndef REPORTER_DEBUGINFO_DEBUG_INFO_JEDY_H_
#define REPORTER_DEBUGINFO_DEBUG_INFO_JEDY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "reporter/debuginfo/bin_debug_scanner.h"
#include "reporter/debuginfo/debug_info_source.h"
#include "reporter/debuginfo/hmodule_stream.h"

namespace zentralog {

// Section data is read in place from the module's mapped file; file data is owned here.
// Has data when some was found and its format is valid.
class TZLDebugInfoJedy final : public TZLDebugInfoSource {
 public:
  explicit TZLDebugInfoJedy(const TZentraModuleInfo& module);

  // TZLDebugInfoSource:
  bool HasData() const override { return scanner_ && scanner_->ValidFormat(); }

 protected:
  const TZLDebugInfoReader& reader() const override { return *scanner_; }

 private:
  // The section in the module's mapped file, or the ".jdbg" file's bytes.
  std::optional<THModuleStream> sectionStream_;
  std::vector<std::uint8_t> fileData_;
  std::unique_ptr<TZLBinDebugScanner> scanner_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_DEBUG_INFO_JEDY_H_
