// Finds the TD32 debug data of a module (the ".tds" file next to it) and parses it.
#ifndef REPORTER_DEBUGINFO_PE_BOR_TD32_IMAGE_H_
#define REPORTER_DEBUGINFO_PE_BOR_TD32_IMAGE_H_

#include <memory>

#include "reporter/debuginfo/td32_info_parser.h"

namespace zentralog {

class TZentraModuleInfo;

class TZLPeBorTD32Image final {
 public:
  // Reads and parses the data; a file that fails the signature test is released.
  explicit TZLPeBorTD32Image(const TZentraModuleInfo& module);

  bool IsTD32DebugPresent() const { return parser_ != nullptr; }
  // Only valid when IsTD32DebugPresent().
  const TZLTD32InfoParser& TD32Scanner() const { return *parser_; }

 private:
  std::unique_ptr<TZLTD32InfoParser> parser_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_PE_BOR_TD32_IMAGE_H_
