// Small text helpers of the web pages and addresses.
#ifndef REPORTER_WEB_WEB_TEXT_H_
#define REPORTER_WEB_WEB_TEXT_H_

#include <string>
#include <string_view>

#include "reporter/support/trimmed_text.h"

namespace zentralog {

// ASCII letters lowered; other bytes kept.
std::string lowerCase(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_WEB_WEB_TEXT_H_
