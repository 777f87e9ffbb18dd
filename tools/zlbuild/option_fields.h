// Options as "Name=Value" text: every stored option by its name, the texts as Text[i], the
// filters as Filter[i] and LanguageName.
#ifndef TOOLS_ZLBUILD_OPTION_FIELDS_H_
#define TOOLS_ZLBUILD_OPTION_FIELDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/config/zentra_module_options.h"

namespace zlbuild {

// Writes "\" as "\\", CR, LF and tab as "\r", "\n", "\t", and other control characters and
// the characters of `alsoEscaped` as "\xHH", so that a value fits on one line.
std::string escapeValue(std::string_view text, std::string_view alsoEscaped = {});
// The reverse; nothing for a damaged escape.
std::optional<std::string> unescapeValue(std::string_view text);

// A decimal or "0x" hexadecimal number up to `limit`; nothing otherwise.
std::optional<std::uint64_t> parseUnsignedValue(std::string_view text, std::uint64_t limit);

// One line per stored option (options-table order), then Filter[i], Text[i] and
// LanguageName. Sets are hexadecimal; a filter is
// "active|kind|dialog|handler|action|class name|message".
std::vector<std::string> describeOptions(const zentralog::TZentraModuleOptions& options);

// Sets the option `name` from its text form, through its setter. Filter[i] with i equal to
// the filter count adds a filter, with a smaller i replaces one, and with an empty value
// deletes it. False, with a one-line `error`, for an unknown name or a bad value.
bool assignOption(zentralog::TZentraModuleOptions& options, std::string_view name,
                  std::string_view value, std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_OPTION_FIELDS_H_
