// The reporter's customizable texts: 158 captions, labels and messages addressed by index,
// with their English defaults, and the default error page of web-server programs.
#ifndef REPORTER_CONFIG_CUSTOMIZED_TEXTS_H_
#define REPORTER_CONFIG_CUSTOMIZED_TEXTS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zentralog {

inline constexpr std::size_t kTextCount = 158;

// The 158 texts of one options object, in index order.
using TCustomizedTexts = std::array<std::string, kTextCount>;

// The English default of text `index` (index < kTextCount).
std::string_view defaultText(std::size_t index);

// The default `WebErrorPage`: a 299-character HTML page, lines separated by CR LF, whose
// placeholder "<%HTML_TAG%>" is replaced by the report.
std::string_view defaultWebErrorPage();

inline constexpr std::string_view kDefaultLanguageName = "English";

}  // namespace zentralog

#endif  // REPORTER_CONFIG_CUSTOMIZED_TEXTS_H_
