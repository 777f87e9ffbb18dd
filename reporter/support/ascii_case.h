// Comparisons of names (module files, units, sections and keys) that ignore letter case.
#ifndef REPORTER_SUPPORT_ASCII_CASE_H_
#define REPORTER_SUPPORT_ASCII_CASE_H_

#include <string_view>

namespace zentralog {

// True when `a` and `b` have the same length and differ at most in the case of letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// True when `text` begins with `prefix`, letter case aside.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_ASCII_CASE_H_
