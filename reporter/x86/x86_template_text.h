// Helpers shared by the template tables of both processor modes.
#ifndef REPORTER_X86_X86_TEMPLATE_TEXT_H_
#define REPORTER_X86_X86_TEMPLATE_TEXT_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zentralog {

// The mnemonic padded with spaces to 8 characters, or followed by one space when longer.
std::string padMnemonic(std::string_view mnemonic);

// The two-byte MMX opcodes of the form "mnemonic mm, mm/m64"; with a 0x66 prefix the same
// opcodes work on xmm registers.
const std::array<std::pair<std::uint8_t, const char*>, 32>& mmxArithmetic();

}  // namespace zentralog

#endif  // REPORTER_X86_X86_TEMPLATE_TEXT_H_
