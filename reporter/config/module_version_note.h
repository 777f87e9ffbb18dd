// The ELF note that carries a module's description and version (what a version resource
// holds): note name "ZentraLog", type 1, and as description the two texts, each ended by a
// NUL, in the section ".note.zentralog".
#ifndef REPORTER_CONFIG_MODULE_VERSION_NOTE_H_
#define REPORTER_CONFIG_MODULE_VERSION_NOTE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentralog {

inline constexpr std::string_view kVersionNoteSection = ".note.zentralog";

struct ModuleVersionInfo {
  std::string description;  // FileDescription
  std::string version;      // FileVersion, e.g. "1.0.0.0"

  friend bool operator==(const ModuleVersionInfo&, const ModuleVersionInfo&) = default;
};

// The section's bytes: one note, name and description padded to 4 bytes.
std::vector<std::uint8_t> buildVersionNote(const ModuleVersionInfo& info);

// Finds our note among the notes of a section; nothing when absent or damaged.
std::optional<ModuleVersionInfo> parseVersionNote(std::span<const std::uint8_t> section);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_MODULE_VERSION_NOTE_H_
