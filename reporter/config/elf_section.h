// Finding a named section in a 64-bit little-endian ELF file.
#ifndef REPORTER_CONFIG_ELF_SECTION_H_
#define REPORTER_CONFIG_ELF_SECTION_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "reporter/config/byte_source.h"

namespace zentralog {

struct ElfSectionRange {
  std::uint64_t offset = 0;  // in the file
  std::uint64_t size = 0;
};

// Where the section called `name` lies in `file`; nothing when the file is not a 64-bit
// little-endian ELF file, has no such section, the section has no file bytes, or any
// header is damaged (each range is checked against the file's size).
std::optional<ElfSectionRange> findElfSection(const ByteSource& file, std::string_view name);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ELF_SECTION_H_
