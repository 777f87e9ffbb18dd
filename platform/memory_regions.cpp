// Parsing of the kernel's mapping list; no operating-system calls.
#include "memory_regions.h"

#include <charconv>

namespace platform {

namespace {

bool parseHex(std::string_view text, std::uintptr_t& value) {
  if (text.empty()) {
    return false;
  }
  // All of the text must be consumed, so "1a2z" fails even though it starts with hex digits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<MemoryRegion> parseMemoryRegionLine(std::string_view line) {
  const size_t dash = line.find('-');
  const size_t space = line.find(' ');
  // The check `space + 5` makes sure four permission characters follow the space. Example:
  // "1000-2000 r-xp" has its space at 9 and size 14, so it passes.
  if (dash == std::string_view::npos || space == std::string_view::npos || dash > space ||
      line.size() < space + 5) {
    return std::nullopt;
  }
  MemoryRegion region;
  // A range whose end is not above its start is rejected.
  if (!parseHex(line.substr(0, dash), region.start) ||
      !parseHex(line.substr(dash + 1, space - dash - 1), region.end) ||
      region.end <= region.start) {
    return std::nullopt;
  }
  const std::string_view perms = line.substr(space + 1, 4);
  region.readable = perms[0] == 'r';
  region.writable = perms[1] == 'w';
  region.executable = perms[2] == 'x';
  return region;
}

std::vector<MemoryRegion> parseMemoryRegions(std::string_view text) {
  std::vector<MemoryRegion> regions;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    if (std::optional<MemoryRegion> region = parseMemoryRegionLine(line)) {
      regions.push_back(*region);
    }
    // A last line without a newline is still parsed. Blank or malformed lines give nullopt and are
    // skipped.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  }
  return regions;
}

}  // namespace platform
