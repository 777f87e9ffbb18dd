/*
 * Builds ELF images in memory. elfHeader fills the identification, type and machine fields;
 * elfHeaderBytes copies a header out as raw bytes. bareElfFile puts that header and one program
 * header at the start of a zero-filled buffer.
 */
#include "tests/support/elf_file.h"

#include <cstring>

namespace zltest {

Elf64_Ehdr elfHeader(unsigned char elfClass, Elf64_Half machine) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = elfClass;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = machine;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  return header;
}

std::string elfHeaderBytes(const Elf64_Ehdr& header) {
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// `size` must be at least the two headers together (64 + 56 bytes), because both are copied into
// the buffer.
std::vector<std::uint8_t> bareElfFile(std::size_t size) {
  std::vector<std::uint8_t> file(size, 0);
  Elf64_Ehdr header = elfHeader();
  header.e_phoff = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = 1;
  Elf64_Phdr segment{};
  segment.p_type = PT_LOAD;
  segment.p_filesz = segment.p_memsz = file.size();
  // p_offset and p_vaddr stay zero from value-initialisation, so the segment maps the file from
  // offset 0 at address 0.
  segment.p_align = 0x1000;
  std::memcpy(file.data(), &header, sizeof(header));
  std::memcpy(file.data() + sizeof(header), &segment, sizeof(segment));
  return file;
}

}  // namespace zltest
