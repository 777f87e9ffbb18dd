// Looking up a function of a linked ELF file by its symbol name.
#ifndef TOOLS_ZLBUILD_ELF_SYMBOLS_H_
#define TOOLS_ZLBUILD_ELF_SYMBOLS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zlbuild {

struct CodeSymbol {
  std::uint32_t offset = 0;  // address - load base - 0x1000
  std::uint32_t length = 0;  // the symbol's size
};

// The defined function symbol `name` of the file (its dynamic or static symbol table), as a
// code offset from the file's load base (the page of its lowest load segment, as the reporter
// counts it). Nothing when the file cannot be read, has no such symbol, or the symbol lies
// below the first 0x1000 bytes or more than 4 GiB above the base.
std::optional<CodeSymbol> findCodeSymbol(const std::string& fileName, std::string_view name);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_ELF_SYMBOLS_H_
