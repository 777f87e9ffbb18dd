/*
 * Writes a number's hex digits backward into a 16-character buffer, then pads with zeros.
 */
#include "reporter/support/format_hex.h"

#include <cstddef>

namespace zentralog {

std::string formatHex(std::uint64_t value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char text[16];
  char* const end = text + sizeof text;
  char* start = end;
  do {
    *--start = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  const auto width = static_cast<int>(end - start);
  std::string result;
  // For 0x1F with 4 digits, the width is 2, so two zeros make "001F".
  if (digits > width) {
    result.assign(static_cast<std::size_t>(digits - width), '0');
  }
  result.append(start, end);
  return result;
}

}  // namespace zentralog
