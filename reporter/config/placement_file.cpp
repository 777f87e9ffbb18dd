/*
 * Reads and writes single key=value entries in an ini-style text file. Both entry points resolve
 * the file with placedPath and retry with fallbackPath in placementFolder(). findKey scans the
 * lines once for the first matching section, its first matching key and the insertion point.
 * saveTo edits the line list in memory, and writeLines swaps the whole file in through a temporary
 * file and a rename.
 */
#include "reporter/config/placement_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "reporter/config/user_folders.h"
#include "reporter/support/ascii_case.h"

namespace zentralog {

namespace {

namespace fs = std::filesystem;

std::string_view trim(std::string_view text) {
  // Blanks include '\r', so lines of CRLF files read by getline trim cleanly: "  a=b \r" becomes
  // "a=b".
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The section name of a "[Name]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
  line = trim(line);
  // "[]" still counts as a section, with an empty name.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
    return std::nullopt;
  }
  return trim(line.substr(1, line.size() - 2));
}

// The key of a "key=value" line.
std::optional<std::string_view> keyOf(std::string_view line) {
  // Splits at the first '=', so a value may itself contain '='; " Left = 5" gives the key "Left".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  return trim(line.substr(0, equals));
}

std::optional<std::vector<std::string>> readLines(const fs::path& path) {
  std::ifstream file(path);
  // An unopenable file gives nothing, while an empty file gives an empty list; LoadPlacement falls
  // back only on the former.
  if (!file) {
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

struct KeyPosition {
  std::optional<std::size_t> section;  // the section's header line
  std::optional<std::size_t> key;      // the key's line
  std::size_t sectionEnd = 0;          // the line after the section's last non-empty line
};

KeyPosition findKey(const std::vector<std::string>& lines, std::string_view section,
                    std::string_view key) {
  KeyPosition found;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = sectionOf(lines[i])) {
      // Only the first matching section counts: any later header, including a repeat of the same
      // name, ends it.
      inSection = !found.section && equalsIgnoringCase(*name, section);
      if (inSection) {
        found.section = i;
        found.sectionEnd = i + 1;
      }
      continue;
    }
    if (!inSection) {
      continue;
    }
    // Tracks the last non-empty line so inserted keys land before the blank lines that separate
    // sections. With the header at 0, a key at 1 and a blank at 2, sectionEnd is 2.
    if (!trim(lines[i]).empty()) {
      found.sectionEnd = i + 1;
    }
    const auto name = keyOf(lines[i]);
    // The first matching key wins; later duplicates are ignored on load and left unchanged on
    // save.
    if (name && !found.key && equalsIgnoringCase(*name, key)) {
      found.key = i;
    }
  }
  return found;
}

fs::path placedPath(const std::string& fileName) {
  const fs::path path(fileName);
  // "a.ini" becomes placementFolder()/a.ini, while "dir/a.ini" is used as given.
  return path.has_parent_path() ? path : fs::path(placementFolder()) / path;
}

fs::path fallbackPath(const std::string& fileName) {
  std::error_code error;
  // Errors are ignored here; a failed open or write afterwards reports the problem.
  fs::create_directories(placementFolder(), error);
  // filename() drops any folder, so the fallback always lies directly in placementFolder().
  return fs::path(placementFolder()) / fs::path(fileName).filename();
}

bool writeLines(const fs::path& path, const std::vector<std::string>& lines) {
  // Writing a sibling ".tmp" and renaming it over the target means the target keeps its old
  // content unless the new content was written completely.
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::trunc);
    for (const std::string& line : lines) {
      file << line << '\n';
    }
    file.close();
    // close() flushes; an ofstream that never opened also ends in fail().
    if (file.fail()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool saveTo(const fs::path& path, std::string_view section, std::string_view key,
            std::string_view value) {
  // A missing file starts as no lines, so saving creates it.
  std::vector<std::string> lines = readLines(path).value_or(std::vector<std::string>{});
  const KeyPosition found = findKey(lines, section, key);
  const std::string entry = std::string(key) + "=" + std::string(value);
  if (found.key) {
    lines[*found.key] = entry;
  } else if (found.section) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.sectionEnd), entry);
  } else {
    // Without the section, a new header and the entry go at the end of the file.
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  return writeLines(path, lines);
}

}  // namespace

std::string LoadPlacement(const std::string& fileName, std::string_view section,
                          std::string_view key, std::string_view defaultValue) {
  // The fallback is tried only when the file cannot be opened, not when the key is missing.
  auto lines = readLines(placedPath(fileName));
  if (!lines) {
    lines = readLines(fallbackPath(fileName));
  }
  if (!lines) {
    return std::string(defaultValue);
  }
  const KeyPosition found = findKey(*lines, section, key);
  if (!found.key) {
    return std::string(defaultValue);
  }
  const std::string& line = (*lines)[*found.key];
  // Takes everything after the first '=', trimmed, and then cuts it to kPlacementValueLength
  // characters.
  const std::string value(trim(std::string_view(line).substr(line.find('=') + 1)));
  return value.substr(0, kPlacementValueLength);
}

bool SavePlacement(const std::string& fileName, std::string_view section, std::string_view key,
                   std::string_view value) {
  // Short-circuit: the fallback is written only when writing the placed path fails.
  return saveTo(placedPath(fileName), section, key, value) ||
         saveTo(fallbackPath(fileName), section, key, value);
}

}  // namespace zentralog
