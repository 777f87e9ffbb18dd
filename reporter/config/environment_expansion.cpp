/*
 * Replaces each %NAME% with that environment variable's value, leaving unset or empty names as
 * written; text after the first NUL is dropped, and a last unmatched "%" stays as it is.
 */
#include "reporter/config/environment_expansion.h"

#include <cstdlib>

namespace zentralog {

std::string expandEnvironmentReferences(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string result;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find('%', position);
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      break;
    }
    result.append(text, position, open - position);
    const std::string name(text.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value == nullptr) {
      // Kept as written; the closing "%" may open the next reference.
      result.append(text, open, close - open);
      // With "%X%Y%" and X unset, "%X" is kept and the search restarts at the second "%", so the
      // result is "%X" followed by Y's value.
      position = close;
      continue;
    }
    result += value;
    position = close + 1;
  }
  result.append(text.substr(position));
  return result;
}

}  // namespace zentralog
