// The placement file "ZentraLog.ini": dialog placement and the user's e-mail address, kept
// as ini sections and keys.
#ifndef REPORTER_CONFIG_PLACEMENT_FILE_H_
#define REPORTER_CONFIG_PLACEMENT_FILE_H_

#include <string>
#include <string_view>

namespace zentralog {

inline constexpr std::string_view kPlacementFileName = "ZentraLog.ini";

// Values are read with a buffer of 2048 characters: longer values come back cut to 2047.
inline constexpr std::size_t kPlacementValueLength = 2047;

// A file name without a folder is placed in placementFolder(). When that file cannot be
// opened, the same file name in placementFolder() is used instead (made if needed).
// Sections and keys match without regard to case. Returns `defaultValue` when the file,
// the section or the key is missing.
std::string LoadPlacement(const std::string& fileName, std::string_view section,
                          std::string_view key, std::string_view defaultValue);

// Sets the key, keeping every other line of the file; the file is replaced in one step, so
// a failed write loses nothing. Falls back to placementFolder() like LoadPlacement. False
// when neither place can be written.
bool SavePlacement(const std::string& fileName, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_PLACEMENT_FILE_H_
