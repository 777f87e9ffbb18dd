// The external debug source made of TD32 debug data.
#ifndef REPORTER_DEBUGINFO_DEBUG_INFO_TD32_H_
#define REPORTER_DEBUGINFO_DEBUG_INFO_TD32_H_

#include "reporter/debuginfo/debug_info_source.h"
#include "reporter/debuginfo/pe_bor_td32_image.h"

namespace zentralog {

// Has data when valid TD32 data was found and parsed.
class TZLDebugInfoTD32 final : public TZLDebugInfoSource {
 public:
  explicit TZLDebugInfoTD32(const TZentraModuleInfo& module)
      : TZLDebugInfoSource(module), image_(module) {}

  // TZLDebugInfoSource:
  bool HasData() const override { return image_.IsTD32DebugPresent(); }

 protected:
  const TZLDebugInfoReader& reader() const override { return image_.TD32Scanner(); }

 private:
  TZLPeBorTD32Image image_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_DEBUG_INFO_TD32_H_
