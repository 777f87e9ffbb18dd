/*
 * Parses a 64-bit little-endian ELF file held in memory into lists of its load segments and
 * section headers, then answers lookups from them: sections by name, code address ranges, function
 * symbols and bytes at a load address. parse() must run first; it keeps only a span over the
 * caller's bytes. Later reads go through fileBytes(), which returns an empty span for any range
 * outside the file.
 */
#include "platform/elf_image.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr std::uint64_t kPageSize = 0x1000;

template <typename T>
std::optional<T> readStruct(std::span<const std::uint8_t> file, std::uint64_t offset) {
  // Testing offset > size before size - offset < sizeof(T) means no addition can overflow for a
  // huge offset; memcpy avoids reading a misaligned struct in place.
  if (offset > file.size() || file.size() - offset < sizeof(T)) {
    return std::nullopt;
  }
  T value;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

}  // namespace

bool ElfImage::parse(std::span<const std::uint8_t> file) {
  *this = ElfImage();
  const std::optional<Elf64_Ehdr> header = readStruct<Elf64_Ehdr>(file, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
    return false;
  }
  file_ = file;
  std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
  for (std::uint32_t i = 0; i < header->e_phnum; ++i) {
    const std::optional<Elf64_Phdr> program =
        readStruct<Elf64_Phdr>(file, header->e_phoff + std::uint64_t{i} * sizeof(Elf64_Phdr));
    if (!program) {
      // A header table running past the end of the file stops the walk; headers read before it are
      // kept.
      break;
    }
    if (program->p_type == PT_LOAD) {
      segments_.push_back({program->p_vaddr, program->p_offset, program->p_filesz});
      lowest = std::min(lowest, program->p_vaddr);
    }
  }
  // Example: a lowest PT_LOAD address of 0x401234 gives 0x401000; with no load segment the base is
  // 0.
  loadBase_ = segments_.empty() ? 0 : lowest & ~(kPageSize - 1);
  for (std::uint32_t i = 0; i < header->e_shnum; ++i) {
    const std::optional<Elf64_Shdr> section =
        readStruct<Elf64_Shdr>(file, header->e_shoff + std::uint64_t{i} * sizeof(Elf64_Shdr));
    if (!section) {
      break;
    }
    sections_.push_back({section->sh_name, section->sh_type, section->sh_link, section->sh_flags,
                         section->sh_addr, section->sh_offset, section->sh_size});
  }
  sectionNamesIndex_ = header->e_shstrndx;
  return true;
}

std::span<const std::uint8_t> ElfImage::fileBytes(std::uint64_t offset, std::uint64_t size) const {
  if (offset > file_.size() || file_.size() - offset < size) {
    return {};
  }
  return file_.subspan(offset, size);
}

std::string_view ElfImage::sectionName(const Section& section) const {
  if (sectionNamesIndex_ >= sections_.size()) {
    return {};
  }
  const Section& names = sections_[sectionNamesIndex_];
  const std::span<const std::uint8_t> table = fileBytes(names.offset, names.size);
  if (section.nameOffset >= table.size()) {
    return {};
  }
  const char* start = reinterpret_cast<const char*>(table.data()) + section.nameOffset;
  // strnlen stops at the table's end, so a name lacking its terminating zero is cut there.
  return {start, strnlen(start, table.size() - section.nameOffset)};
}

std::optional<ElfSection> ElfImage::section(std::string_view name) const {
  for (const Section& section : sections_) {
    if (section.type != SHT_NULL && sectionName(section) == name) {
      // The first section in header order with that name wins; SHT_NOBITS sections get an empty
      // byte span, as do sections whose offsets lie outside the file.
      return ElfSection{sectionName(section), section.address,
                        section.type == SHT_NOBITS ? std::span<const std::uint8_t>()
                                                   : fileBytes(section.offset, section.size)};
    }
  }
  return std::nullopt;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> ElfImage::codeRanges() const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const Section& section : sections_) {
    if ((section.flags & SHF_EXECINSTR) != 0 && section.size != 0) {
      ranges.emplace_back(section.address, section.address + section.size);
    }
  }
  return ranges;
}

void ElfImage::appendFunctions(const Section& symbols, std::vector<ElfSymbol>& out) const {
  if (symbols.link >= sections_.size()) {
    return;
  }
  // sh_link of a symbol table names its string table; when either lies outside the file its span
  // is empty, so no entry or no name passes the checks below.
  const Section& strings = sections_[symbols.link];
  const std::span<const std::uint8_t> names = fileBytes(strings.offset, strings.size);
  const std::span<const std::uint8_t> table = fileBytes(symbols.offset, symbols.size);
  for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= table.size(); at += sizeof(Elf64_Sym)) {
    Elf64_Sym symbol;
    std::memcpy(&symbol, table.data() + at, sizeof(symbol));
    if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC &&
        ELF64_ST_TYPE(symbol.st_info) != STT_GNU_IFUNC) {
      continue;
    }
    // Undefined symbols, those at address 0 and those whose name offset lies outside the string
    // table are skipped.
    if (symbol.st_shndx == SHN_UNDEF || symbol.st_value == 0 || symbol.st_name >= names.size()) {
      continue;
    }
    const char* start = reinterpret_cast<const char*>(names.data()) + symbol.st_name;
    out.push_back(
        {{start, strnlen(start, names.size() - symbol.st_name)}, symbol.st_value, symbol.st_size});
  }
}

std::vector<ElfSymbol> ElfImage::functionSymbols() const {
  std::vector<ElfSymbol> functions;
  // Type is the outer loop, so every dynamic-table function precedes every full-table one; a
  // function present in both tables is listed twice.
  for (const std::uint32_t type : {SHT_DYNSYM, SHT_SYMTAB}) {
    for (const Section& section : sections_) {
      if (section.type == type) {
        appendFunctions(section, functions);
      }
    }
  }
  return functions;
}

bool ElfImage::readAtAddress(std::uint64_t address, std::span<std::uint8_t> out) const {
  for (const Segment& segment : segments_) {
    // The whole range must lie in the file-backed part of one segment: for a segment at 0x1000
    // with fileSize 0x200, 16 bytes at 0x11F0 fit but 17 do not.
    if (address < segment.address || address - segment.address > segment.fileSize ||
        segment.fileSize - (address - segment.address) < out.size()) {
      continue;
    }
    const std::span<const std::uint8_t> bytes =
        fileBytes(segment.fileOffset + (address - segment.address), out.size());
    // A segment whose offsets run past the file's end yields a short span, and the next segment is
    // tried.
    if (bytes.size() == out.size()) {
      std::copy(bytes.begin(), bytes.end(), out.begin());
      return true;
    }
  }
  return false;
}

}  // namespace platform
