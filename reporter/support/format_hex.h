// Integers as fixed-width hexadecimal text, the form of addresses, handles and checksums.
#ifndef REPORTER_SUPPORT_FORMAT_HEX_H_
#define REPORTER_SUPPORT_FORMAT_HEX_H_

#include <cstdint>
#include <string>

namespace zentralog {

// `value` as upper-case hexadecimal without prefix, zero-padded to at least `digits`
// digits; a wider value keeps all its digits ("1F" for 0x1F and 1 digit).
std::string formatHex(std::uint64_t value, int digits);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_FORMAT_HEX_H_
