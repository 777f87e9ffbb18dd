/*
 * Reads the file with libelf. ScopedElf holds the descriptor and the Elf handle for the whole
 * lookup, and loadBase takes the aligned start of the lowest load segment. findInTable scans every
 * table of one type for a defined symbol of the name: the static table is searched first, then the
 * dynamic one. The symbol's value is then turned into a 32-bit offset from base + 0x1000.
 */
#include "tools/zlbuild/elf_symbols.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <limits>

namespace zlbuild {

namespace {

constexpr std::uint64_t kCodeOffsetBase = 0x1000;

class ScopedElf final {
 public:
  // elf_version must succeed before elf_begin; if it or open fails, elf_ stays null and get()
  // reports the failure.
  explicit ScopedElf(const std::string& fileName) : fd_(open(fileName.c_str(), O_RDONLY)) {
    if (fd_ >= 0 && elf_version(EV_CURRENT) != EV_NONE) {
      elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
    }
  }
  ScopedElf(const ScopedElf&) = delete;
  ScopedElf& operator=(const ScopedElf&) = delete;
  // The Elf handle is ended before the descriptor it reads from is closed.
  ~ScopedElf() {
    if (elf_ != nullptr) {
      elf_end(elf_);
    }
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Elf* get() const { return elf_; }

 private:
  int fd_;
  Elf* elf_ = nullptr;
};

std::optional<std::uint64_t> loadBase(Elf* elf) {
  std::size_t count = 0;
  if (elf_getphdrnum(elf, &count) != 0) {
    return std::nullopt;
  }
  std::optional<std::uint64_t> lowest;
  for (std::size_t i = 0; i < count; ++i) {
    GElf_Phdr header;
    // A load segment replaces the current lowest only when its address is lower; program headers
    // that cannot be read are skipped.
    if (gelf_getphdr(elf, static_cast<int>(i), &header) != nullptr && header.p_type == PT_LOAD &&
        (!lowest || header.p_vaddr < *lowest)) {
      // Rounded down to the segment's alignment, e.g. vaddr 0x400123 with alignment 0x1000 gives
      // 0x400000; an alignment of 0 counts as 1.
      lowest = header.p_vaddr - header.p_vaddr % (header.p_align ? header.p_align : 1);
    }
  }
  return lowest;
}

std::optional<GElf_Sym> findInTable(Elf* elf, Elf64_Word tableType, std::string_view name) {
  for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type != tableType ||
        header.sh_entsize == 0) {
      continue;
    }
    Elf_Data* data = elf_getdata(section, nullptr);
    const std::size_t count = header.sh_size / header.sh_entsize;
    for (std::size_t i = 0; data != nullptr && i < count; ++i) {
      GElf_Sym symbol;
      if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr ||
          symbol.st_shndx == SHN_UNDEF) {
        continue;
      }
      // A symbol table's sh_link names the string table that holds its symbol names.
      const char* symbolName = elf_strptr(elf, header.sh_link, symbol.st_name);
      if (symbolName != nullptr && name == symbolName) {
        return symbol;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<CodeSymbol> findCodeSymbol(const std::string& fileName, std::string_view name) {
  const ScopedElf file(fileName);
  if (file.get() == nullptr || elf_kind(file.get()) != ELF_K_ELF) {
    return std::nullopt;
  }
  const auto base = loadBase(file.get());
  // The dynamic table is used only when the static tables lack the name, as in a stripped file.
  auto symbol = findInTable(file.get(), SHT_SYMTAB, name);
  if (!symbol) {
    symbol = findInTable(file.get(), SHT_DYNSYM, name);
  }
  // A file without a load segment has no base and yields nothing, as does a symbol below base +
  // 0x1000.
  if (!base || !symbol || symbol->st_value < *base + kCodeOffsetBase) {
    return std::nullopt;
  }
  const std::uint64_t offset = symbol->st_value - *base - kCodeOffsetBase;
  if (offset > std::numeric_limits<std::uint32_t>::max() ||
      symbol->st_size > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return CodeSymbol{static_cast<std::uint32_t>(offset),
                    static_cast<std::uint32_t>(symbol->st_size)};
}

}  // namespace zlbuild
