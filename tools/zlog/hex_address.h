// Addresses given on the command line of the zlog subcommands.
#ifndef TOOLS_ZLOG_HEX_ADDRESS_H_
#define TOOLS_ZLOG_HEX_ADDRESS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace zlog {

// The address text: at most 16 hexadecimal digits, with or without "0x"; nullopt for
// anything else.
std::optional<std::uint64_t> parseAddress(std::string_view text);

}  // namespace zlog

#endif  // TOOLS_ZLOG_HEX_ADDRESS_H_
