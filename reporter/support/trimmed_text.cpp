/*
 * Narrows a view inward from both ends.
 */
#include "reporter/support/trimmed_text.h"

namespace zentralog {

std::string_view trimmed(std::string_view text) {
  // The cast to unsigned keeps bytes above 0x7F, while tabs, newlines and NUL are trimmed.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace zentralog
