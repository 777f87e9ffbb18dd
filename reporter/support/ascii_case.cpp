/*
 * Compares texts byte by byte after applying std::tolower to each byte as an unsigned char, so
 * case follows the current C locale. startsWithIgnoringCase compares only the first prefix.size()
 * bytes.
 */
#include "reporter/support/ascii_case.h"

#include <algorithm>
#include <cctype>

namespace zentralog {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Lengths are compared first because three-iterator std::equal reads `b` for the whole length of
  // `a`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace zentralog
