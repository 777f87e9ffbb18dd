// Small text helpers of the web pages and addresses.
#ifndef REPORTER_WEB_WEB_TEXT_H_
#define REPORTER_WEB_WEB_TEXT_H_

#include <string>
#include <string_view>

namespace zentralog {

// ASCII letters lowered; other bytes kept.
std::string lowerCase(std::string_view text);

// Without the leading and trailing spaces and control characters.
std::string_view trimmed(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_WEB_WEB_TEXT_H_
