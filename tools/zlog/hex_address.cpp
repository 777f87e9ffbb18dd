/*
 * Parses a hexadecimal address with an optional "0x" or "0X" prefix; the limit of 16 digits keeps
 * the value within 64 bits, so the loop cannot overflow.
 */
#include "hex_address.h"

namespace zlog {

std::optional<std::uint64_t> parseAddress(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  // Example: "0x1F" gives 1*16+15 = 31; "0x" alone is empty once the prefix is removed and yields
  // nothing.
  if (text.empty() || text.size() > 16) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace zlog
