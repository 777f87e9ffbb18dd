/*
 * Writes and reads the note section that carries a module's description and version.
 * buildVersionNote emits one note header, then the name and the two NUL-ended texts, each padded
 * to 4 bytes. parseVersionNote walks the notes of a section in order, skips those with another
 * name or type, and splits the first match's description at its NULs.
 */
#include "reporter/config/module_version_note.h"

#include "reporter/config/options_stream.h"

namespace zentralog {

namespace {

// The name counts its ending NUL, so 10 is both the stored name size and the length compared when
// parsing.
constexpr std::string_view kNoteName{"ZentraLog\0", 10};
constexpr std::uint32_t kNoteType = 1;

std::size_t padded(std::size_t size) {
  // Rounds up to a multiple of 4: 10 gives 12, 13 gives 16, 0 stays 0.
  return (size + 3) & ~std::size_t{3};
}

void putPadded(std::vector<std::uint8_t>& out, std::string_view bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.resize(padded(out.size()), 0);
}

}  // namespace

std::vector<std::uint8_t> buildVersionNote(const ModuleVersionInfo& info) {
  std::string description = info.description;
  description += '\0';
  description += info.version;
  // For "App" and "1.0" this gives "App\01.0\0", 8 bytes, stored unpadded in the size field.
  description += '\0';
  std::vector<std::uint8_t> out;
  OptionsStreamWriter writer(out);
  writer.putU32(static_cast<std::uint32_t>(kNoteName.size()));
  writer.putU32(static_cast<std::uint32_t>(description.size()));
  writer.putU32(kNoteType);
  putPadded(out, kNoteName);
  putPadded(out, description);
  return out;
}

std::optional<ModuleVersionInfo> parseVersionNote(std::span<const std::uint8_t> section) {
  try {
    OptionsStreamReader reader(section);
    // A note that doesn't match is skipped; its padded name and description have already been
    // consumed, so the loop moves on to the next header.
    while (reader.remaining() > 0) {
      const std::uint32_t nameSize = reader.getU32();
      const std::uint32_t descriptionSize = reader.getU32();
      const std::uint32_t type = reader.getU32();
      const auto name = reader.getBytes(padded(nameSize));
      const auto description = reader.getBytes(padded(descriptionSize));
      const std::string_view nameText(reinterpret_cast<const char*>(name.data()), nameSize);
      if (nameText != kNoteName || type != kNoteType) {
        continue;
      }
      const std::string_view text(reinterpret_cast<const char*>(description.data()),
                                  descriptionSize);
      // A matching note whose description has no NUL gives nothing rather than a search on. A
      // version with no second NUL runs to the end of the description.
      const std::size_t end = text.find('\0');
      if (end == std::string_view::npos) {
        return std::nullopt;
      }
      const std::string_view rest = text.substr(end + 1);
      return ModuleVersionInfo{std::string(text.substr(0, end)),
                               std::string(rest.substr(0, rest.find('\0')))};
    }
  } catch (const StreamTruncated&) {
  }
  // Reached when no note matches or a size points past the section's end.
  return std::nullopt;
}

}  // namespace zentralog
