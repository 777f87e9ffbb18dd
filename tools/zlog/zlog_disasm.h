// The "disasm" subcommand: x86 code from hexadecimal bytes or from a function of an ELF file.
#ifndef TOOLS_ZLOG_ZLOG_DISASM_H_
#define TOOLS_ZLOG_ZLOG_DISASM_H_

#include <cstdint>
#include <span>
#include <string>

#include "reporter/x86/x86_decoder.h"

namespace zlog {

// One line per instruction: the address (8 hexadecimal digits for 32-bit code, 16 for
// 64-bit code), two spaces and the instruction's text; branch and call targets are shown
// as absolute addresses.
std::string disassembleListing(std::span<const std::uint8_t> code, std::uint64_t origin,
                               zentralog::X86Mode mode);

// zlog disasm [--bits 32|64] [--origin ADDRESS] HEXBYTES
// zlog disasm FILE SYMBOL
int runDisasm(std::span<char*> args);

}  // namespace zlog

#endif  // TOOLS_ZLOG_ZLOG_DISASM_H_
