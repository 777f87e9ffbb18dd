/*
 * Finds the first function symbol with exactly the given name through the platform ELF parser. Its
 * address becomes an offset counted from the load base plus 0x1000, with nothing returned when
 * that offset or the size does not fit in 32 bits.
 */
#include "tools/zlbuild/elf_symbols.h"

#include <algorithm>
#include <limits>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"

namespace zlbuild {

namespace {

// A symbol at load base + 0x1234 gets offset 0x234.
constexpr std::uint64_t kCodeOffsetBase = 0x1000;

}  // namespace

std::optional<CodeSymbol> findCodeSymbol(const std::string& fileName, std::string_view name) {
  platform::MappedFile file;
  platform::ElfImage image;
  if (!file.open(fileName) || !image.parse(file.bytes())) {
    return std::nullopt;
  }
  const std::vector<platform::ElfSymbol> functions = image.functionSymbols();
  const auto symbol = std::find_if(functions.begin(), functions.end(),
                                   [name](const platform::ElfSymbol& s) { return s.name == name; });
  const std::uint64_t base = image.loadBase() + kCodeOffsetBase;
  // A symbol below base + 0x1000 is rejected, since its offset would be negative.
  if (symbol == functions.end() || symbol->address < base) {
    return std::nullopt;
  }
  const std::uint64_t offset = symbol->address - base;
  if (offset > std::numeric_limits<std::uint32_t>::max() ||
      symbol->size > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return CodeSymbol{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(symbol->size)};
}

}  // namespace zlbuild
