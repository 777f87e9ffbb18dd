// A text without its blanks and control characters at both ends.
#ifndef REPORTER_SUPPORT_TRIMMED_TEXT_H_
#define REPORTER_SUPPORT_TRIMMED_TEXT_H_

#include <string_view>

namespace zentralog {

// `text` without the characters up to the blank (controls included) at both ends; points
// into `text`.
std::string_view trimmed(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_TRIMMED_TEXT_H_
