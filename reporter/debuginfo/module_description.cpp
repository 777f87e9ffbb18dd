/*
 * Reads a module's description and version from the version-note section of an ELF image, given
 * either parsed or as a path. A missing section, a note that fails to parse or an unreadable file
 * gives nullopt.
 */
#include "reporter/debuginfo/module_description.h"

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/config/module_version_note.h"

namespace zentralog {

std::optional<ModuleDescription> moduleDescriptionOf(const platform::ElfImage& image) {
  const std::optional<platform::ElfSection> note = image.section(kVersionNoteSection);
  if (!note) {
    return std::nullopt;
  }
  const std::optional<ModuleVersionInfo> info = parseVersionNote(note->bytes);
  if (!info) {
    return std::nullopt;
  }
  // A description is taken only when longer than one character.
  return ModuleDescription{info->description.size() > 1 ? info->description : std::string(),
                           info->version == "0.0.0.0" ? std::string() : info->version};
}

std::optional<ModuleDescription> moduleDescriptionOfFile(const std::string& path) {
  platform::MappedFile file;
  platform::ElfImage image;
  // Both the mapping and the parse must succeed. The result holds its own strings, so it outlives
  // the mapping closed on return.
  if (!file.open(path) || !image.parse(file.bytes())) {
    return std::nullopt;
  }
  return moduleDescriptionOf(image);
}

}  // namespace zentralog
