// Copying a linked ELF file with sections of its own put in.
#ifndef TOOLS_ZLBUILD_ELF_SECTION_WRITER_H_
#define TOOLS_ZLBUILD_ELF_SECTION_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zlbuild {

struct NewSection {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Writes to `output` a copy of the ELF file `input` in which each named section is replaced
// (added when missing) with the given bytes, as a section that is not loaded into memory;
// everything else stays as it is. The copy is made by objcopy (found on PATH, or named by
// $OBJCOPY). False, with a one-line `error`, when a temporary section file cannot be written
// or objcopy fails; `input` is never changed.
bool copyWithElfSections(const std::string& input, const std::string& output,
                         const std::vector<NewSection>& sections, std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_ELF_SECTION_WRITER_H_
