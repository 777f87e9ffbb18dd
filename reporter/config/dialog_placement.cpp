/*
 * Reads and writes the detailed dialog's size, position, window state and list column widths as
 * decimal text under section "Coordinates" of a placement file, and the user's e-mail under
 * "[User] Email", through LoadPlacement and SavePlacement. keysOf pairs each column set with its
 * key prefix and default widths, which also fix how many columns are read or written. Missing or
 * non-numeric values fall back to defaults, and PlaceInWorkArea fits a loaded placement into the
 * screen's work area.
 */
#include "reporter/config/dialog_placement.h"

#include <array>
#include <charconv>
#include <span>
#include <string_view>

#include "reporter/config/placement_file.h"

namespace zentralog {

namespace {

constexpr std::string_view kCoordinates = "Coordinates";

// The address and handle columns hold 16 hexadecimal digits.
constexpr std::array<int, 6> kCallStackWidths = {136, 92, 126, 126, 200, 61};
constexpr std::array<int, 7> kModuleWidths = {136, 96, 175, 50, 54, 80, 712};
constexpr std::array<int, 8> kProcessWidths = {48, 134, 232, 56, 57, 47, 52, 330};

struct ColumnKeys {
  std::string_view prefix;
  std::span<const int> defaults;
};

// kCallStack breaks to the final return, which also serves any value outside the three
// enumerators.
ColumnKeys keysOf(TColumnSet set) {
  switch (set) {
    case TColumnSet::kModules:
      return {"ColMod", kModuleWidths};
    case TColumnSet::kProcesses:
      return {"ColPro", kProcessWidths};
    case TColumnSet::kCallStack:
      break;
  }
  return {"Col", kCallStackWidths};
}

std::optional<int> parseDecimal(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Rejects empty text, values outside int range, a leading plus sign, whitespace and trailing
  // characters: "12" gives 12, while "12px" and "+12" give nothing.
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> loadNumber(const std::string& fileName, std::string_view key) {
  // An absent key comes back as the "" default, which parseDecimal turns into nothing.
  return parseDecimal(LoadPlacement(fileName, kCoordinates, key, ""));
}

bool saveNumber(const std::string& fileName, std::string_view key, int value) {
  return SavePlacement(fileName, kCoordinates, key, std::to_string(value));
}

}  // namespace

std::vector<int> LoadColumnWidths(const std::string& fileName, TColumnSet set) {
  const ColumnKeys keys = keysOf(set);
  std::vector<int> widths;
  for (std::size_t i = 0; i < keys.defaults.size(); ++i) {
    // Keys are the prefix plus a zero-based index, so the modules list uses "ColMod0" to
    // "ColMod6".
    const std::string key = std::string(keys.prefix) + std::to_string(i);
    // The result always has one entry per default width: 6, 7 or 8.
    widths.push_back(loadNumber(fileName, key).value_or(keys.defaults[i]));
  }
  return widths;
}

bool SaveColumnWidths(const std::string& fileName, TColumnSet set, const std::vector<int>& widths) {
  const ColumnKeys keys = keysOf(set);
  bool saved = true;
  for (std::size_t i = 0; i < keys.defaults.size() && i < widths.size(); ++i) {
    // The save is evaluated before saved, so one failed column does not stop the later columns
    // from being written.
    saved = saveNumber(fileName, std::string(keys.prefix) + std::to_string(i), widths[i]) && saved;
  }
  return saved;
}

TDialogPlacement LoadDialogPlacement(const std::string& fileName) {
  TDialogPlacement placement;
  placement.width = loadNumber(fileName, "Width").value_or(placement.width);
  placement.height = loadNumber(fileName, "Height").value_or(placement.height);
  // Left and Top stay empty when missing, which PlaceInWorkArea treats as centred.
  placement.left = loadNumber(fileName, "Left");
  placement.top = loadNumber(fileName, "Top");
  // Any decimal integer is kept, including values outside TWindowsState.
  placement.windowsState = loadNumber(fileName, "WindowsState").value_or(wsNormal);
  return placement;
}

bool SaveDialogPlacement(const std::string& fileName, const TDialogPlacement& placement) {
  bool saved = true;
  if (placement.windowsState == wsNormal) {
    // The four writes are chained with &&, so the first failure skips the rest; a maximized or
    // minimized state leaves the stored size and position alone.
    saved = saveNumber(fileName, "Width", placement.width) &&
            saveNumber(fileName, "Height", placement.height) &&
            saveNumber(fileName, "Left", placement.left.value_or(0)) &&
            saveNumber(fileName, "Top", placement.top.value_or(0));
  }
  // WindowsState comes first in the expression, so it is written even after an earlier failure.
  return saveNumber(fileName, "WindowsState", placement.windowsState) && saved;
}

TScreenRect PlaceInWorkArea(const TDialogPlacement& placement, const TScreenRect& workArea,
                            int checkBoxArea) {
  TScreenRect rect;
  rect.width = placement.width;
  rect.height = placement.height + checkBoxArea;
  // Centred example: a work area at 0,0 sized 1920 by 1040, the default 745 by 468 and a
  // checkBoxArea of 30 give left (1920 - 745) / 2 = 587 and top (1040 - 468 - 30) / 2 = 271.
  rect.left = placement.left.value_or(workArea.left + (workArea.width - placement.width) / 2);
  rect.top = placement.top.value_or(workArea.top +
                                    (workArea.height - placement.height - checkBoxArea) / 2);
  const int bottom = workArea.top + workArea.height;
  const int right = workArea.left + workArea.width;
  // A stored top of 900 in that area gives 900 + 468 > 1040, so top becomes 1040 - 468 - 30 = 542.
  if (rect.top + placement.height > bottom) {
    rect.top = bottom - placement.height - checkBoxArea;
  }
  if (rect.left + placement.width > right) {
    rect.left = right - placement.width;
  }
  // The left and top edges are applied last, so a dialog larger than the work area keeps its
  // top-left corner visible and overflows to the right and bottom.
  rect.top = std::max(rect.top, workArea.top);
  rect.left = std::max(rect.left, workArea.left);
  return rect;
}

std::string LoadUserEmail(const std::string& fileName) {
  return LoadPlacement(fileName, "User", "Email", "");
}

bool SaveUserEmail(const std::string& fileName, const std::string& address) {
  return SavePlacement(fileName, "User", "Email", address);
}

}  // namespace zentralog
