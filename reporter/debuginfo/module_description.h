// The description and version that the build step writes into a module's version note.
#ifndef REPORTER_DEBUGINFO_MODULE_DESCRIPTION_H_
#define REPORTER_DEBUGINFO_MODULE_DESCRIPTION_H_

#include <optional>
#include <string>

namespace platform {
class ElfImage;
}  // namespace platform

namespace zentralog {

struct ModuleDescription {
  // Empty when the note gives none.
  std::string description;
  // Empty when the note gives the unset version "0.0.0.0".
  std::string version;
};

// The description and version of a parsed ELF image; nullopt when it carries no version
// note or the note is damaged.
std::optional<ModuleDescription> moduleDescriptionOf(const platform::ElfImage& image);

// The same for an ELF file on disk; nullopt also when it cannot be read or is not ELF.
std::optional<ModuleDescription> moduleDescriptionOfFile(const std::string& path);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_MODULE_DESCRIPTION_H_
