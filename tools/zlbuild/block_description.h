// A module's options block described as text: "Name=Value" lines for the options (see
// option_fields.h) and for the block's bytes 14 and 15 ("Byte14", "Byte15"), applied over
// the defaults.
#ifndef TOOLS_ZLBUILD_BLOCK_DESCRIPTION_H_
#define TOOLS_ZLBUILD_BLOCK_DESCRIPTION_H_

#include <string>
#include <string_view>

#include "reporter/config/options_block.h"
#include "reporter/config/zentra_module_options.h"

namespace zlbuild {

// Applies "Name=Value" (split at the first "="). False, with a one-line `error`, for a
// text without "=", an unknown name or a bad value.
bool assignSetting(zentralog::TZentraModuleOptions& options, zentralog::ZentraOptionsBlock& block,
                   std::string_view assignment, std::string& error);

// Applies every line of the file at `path`; blank lines and lines starting with "#" are
// skipped. Stops at the first bad line, with `error` naming the file and the line.
bool applyDescriptionFile(const std::string& path, zentralog::TZentraModuleOptions& options,
                          zentralog::ZentraOptionsBlock& block, std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_BLOCK_DESCRIPTION_H_
