// Putting sections into a linked ELF file after the link.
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

// Replaces each named section of the file (adding it when missing) with the given bytes, as
// a section that is not loaded into memory; everything else in the file stays as it is. The
// file is rewritten by objcopy (found on PATH, or named by $OBJCOPY). False, with a one-line
// `error`, when a temporary file cannot be written or objcopy fails; the file is then
// unchanged.
bool writeElfSections(const std::string& fileName, const std::vector<NewSection>& sections,
                      std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_ELF_SECTION_WRITER_H_
