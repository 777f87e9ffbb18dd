// ELF files for tests: headers and small files built in memory.
#ifndef TESTS_SUPPORT_ELF_FILE_H_
#define TESTS_SUPPORT_ELF_FILE_H_

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zltest {

// The file header of a little-endian shared object of `elfClass` for `machine`, with no
// program or section headers.
Elf64_Ehdr elfHeader(unsigned char elfClass = ELFCLASS64, Elf64_Half machine = EM_X86_64);

// The bytes of `header` alone, as the start of a file.
std::string elfHeaderBytes(const Elf64_Ehdr& header);

// A 64-bit x86-64 shared object of `size` bytes with one load segment over the whole file
// at address 0, and no sections or symbols.
std::vector<std::uint8_t> bareElfFile(std::size_t size = 0x2000);

}  // namespace zltest

#endif  // TESTS_SUPPORT_ELF_FILE_H_
