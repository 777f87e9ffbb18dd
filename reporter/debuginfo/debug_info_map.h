// The external debug source made of the linker map file next to a module.
#ifndef REPORTER_DEBUGINFO_DEBUG_INFO_MAP_H_
#define REPORTER_DEBUGINFO_DEBUG_INFO_MAP_H_

#include <memory>

#include "reporter/debuginfo/debug_info_source.h"
#include "reporter/debuginfo/map_scanner.h"

namespace zentralog {

// Reads "<module name without extension>.map" when constructed. Has data when the file
// exists; a file that exists but cannot be read gives empty tables.
class TZLDebugInfoMap final : public TZLDebugInfoSource {
 public:
  explicit TZLDebugInfoMap(const TZentraModuleInfo& module);

  // TZLDebugInfoSource:
  bool HasData() const override { return hasData_; }

 protected:
  const TZLDebugInfoReader& reader() const override { return *scanner_; }

 private:
  bool hasData_ = false;
  std::unique_ptr<TZLMapScanner> scanner_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_DEBUG_INFO_MAP_H_
