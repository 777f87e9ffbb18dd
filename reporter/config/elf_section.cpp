/*
 * Locates a named section by reading the ELF header, the section header table and the section-name
 * string table through a ByteSource, checking offsets and sizes against the file before use. The
 * first section whose name matches and whose type has file bytes is returned.
 */
#include "reporter/config/elf_section.h"

#include <elf.h>

#include <cstring>

namespace zentralog {

namespace {

template <typename T>
std::optional<T> readStruct(const ByteSource& file, std::uint64_t offset) {
  T value;
  // Copies the file's raw bytes into T with no byte swapping.
  if (!file.readAt(offset, {reinterpret_cast<std::uint8_t*>(&value), sizeof value})) {
    return std::nullopt;
  }
  return value;
}

bool isElf64LittleEndian(const Elf64_Ehdr& header) {
  // Requiring e_shentsize to equal sizeof(Elf64_Shdr) makes index times that size the right stride
  // in sectionAt.
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
         header.e_shentsize == sizeof(Elf64_Shdr);
}

}  // namespace

std::optional<ElfSectionRange> findElfSection(const ByteSource& file, std::string_view name) {
  const auto header = readStruct<Elf64_Ehdr>(file, 0);
  if (!header || !isElf64LittleEndian(*header) || header->e_shoff == 0) {
    return std::nullopt;
  }
  const auto sectionAt = [&](std::uint64_t index) {
    return readStruct<Elf64_Shdr>(file, header->e_shoff + index * sizeof(Elf64_Shdr));
  };
  // Large section counts and string-table indexes are kept in section 0.
  const auto first = sectionAt(0);
  if (!first) {
    return std::nullopt;
  }
  // e_shnum 0 and e_shstrndx equal to SHN_XINDEX are the markers that send the reader to section
  // 0's sh_size and sh_link.
  const std::uint64_t count = header->e_shnum != 0 ? header->e_shnum : first->sh_size;
  const std::uint64_t namesIndex =
      header->e_shstrndx != SHN_XINDEX ? header->e_shstrndx : first->sh_link;
  // Bounding the count by how many headers the whole file could hold keeps a damaged count from
  // driving a long loop or an overflowing offset.
  if (count > file.size() / sizeof(Elf64_Shdr) || namesIndex >= count) {
    return std::nullopt;
  }
  const auto names = sectionAt(namesIndex);
  if (!names) {
    return std::nullopt;
  }
  const auto nameTable = file.readRange(names->sh_offset, names->sh_size);
  if (!nameTable) {
    return std::nullopt;
  }
  // Index 0 is the reserved null section, so the search starts at 1.
  for (std::uint64_t i = 1; i < count; ++i) {
    const auto section = sectionAt(i);
    if (!section) {
      return std::nullopt;
    }
    // SHT_NOBITS sections have no file bytes, so one with the wanted name is passed over and the
    // search goes on.
    if (section->sh_name >= nameTable->size() || section->sh_type == SHT_NOBITS) {
      continue;
    }
    const char* start = reinterpret_cast<const char*>(nameTable->data()) + section->sh_name;
    const std::size_t room = nameTable->size() - section->sh_name;
    // strnlen stops at the table's end when a name lacks its terminating zero.
    if (std::string_view(start, strnlen(start, room)) != name) {
      continue;
    }
    if (section->sh_offset > file.size() || section->sh_size > file.size() - section->sh_offset) {
      return std::nullopt;
    }
    return ElfSectionRange{section->sh_offset, section->sh_size};
  }
  return std::nullopt;
}

}  // namespace zentralog
