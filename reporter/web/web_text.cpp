/*
 * Lowers only ASCII A–Z, and trims leading and trailing bytes up to and including the space
 * character.
 */
#include "reporter/web/web_text.h"

namespace zentralog {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view trimmed(std::string_view text) {
  // The unsigned cast keeps bytes of 0x80 and above from counting as blank.
  const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace zentralog
