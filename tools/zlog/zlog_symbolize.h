// The "symbolize" subcommand: source locations of addresses of an ELF file.
#ifndef TOOLS_ZLOG_ZLOG_SYMBOLIZE_H_
#define TOOLS_ZLOG_ZLOG_SYMBOLIZE_H_

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace zentralog {
class TZentraModulesList;
struct TCodeLocation;
}  // namespace zentralog

namespace zlog {

// One output line: address (16 upper-case hexadecimal digits), detail level name, unit,
// class, procedure, line, lines from procedure start, separated by tabs.
std::string symbolizedLine(std::uint64_t address, const zentralog::TCodeLocation& location);

// Looks up ELF virtual addresses of the one module in `modules` with the reporter's own
// lookup (embedded data, then the external files, then the exported functions).
zentralog::TCodeLocation symbolizeAddress(zentralog::TZentraModulesList& modules,
                                          std::uint64_t address);

// zlog symbolize [--password TEXT] [--base HANDLE] [--addr2line [--functions]] FILE
//                [ADDRESS...]
// Without ADDRESS the addresses are read from `in`, separated by blanks or line ends. With
// --base, each address is a run-time address of the module loaded with that handle. An
// address that is not hexadecimal is reported on `err` and the others are still looked up;
// returns the exit code.
int symbolizeCommand(std::span<char*> args, std::FILE* in, std::FILE* out, std::FILE* err);
int runSymbolize(std::span<char*> args);

}  // namespace zlog

#endif  // TOOLS_ZLOG_ZLOG_SYMBOLIZE_H_
