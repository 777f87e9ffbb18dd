// The keys of the placement file that the detailed dialog and its list pages use: the
// expanded dialog's size, position and window state, and the widths of the list columns.
#ifndef REPORTER_CONFIG_DIALOG_PLACEMENT_H_
#define REPORTER_CONFIG_DIALOG_PLACEMENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentralog {

// The window states that "WindowsState" holds.
enum TWindowsState : std::int32_t { wsNormal = 1, wsMaximized = 3, wsMinimized = 6 };

// The three lists whose column widths are kept: "Col0".."Col5", "ColMod0".."ColMod6" and
// "ColPro0".."ColPro7" of section "Coordinates".
enum class TColumnSet : std::uint8_t { kCallStack, kModules, kProcesses };

// The widths of `set`'s columns, one per column, from the placement file `fileName` (rules of
// LoadPlacement); a missing key, or a value that is not a decimal number, gives the column's
// default width.
std::vector<int> LoadColumnWidths(const std::string& fileName, TColumnSet set);

// Stores the widths of `set`'s columns; extra widths are ignored, missing ones left as they
// are. False when the file could not be written.
bool SaveColumnWidths(const std::string& fileName, TColumnSet set, const std::vector<int>& widths);

// A screen rectangle in pixels.
struct TScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The expanded detailed dialog's placement as stored: Width and Height (without the
// check-box area) default to 745 and 468; a missing Left or Top means centred.
struct TDialogPlacement {
  int width = 745;
  int height = 468;
  std::optional<int> left;
  std::optional<int> top;
  std::int32_t windowsState = wsNormal;
};

TDialogPlacement LoadDialogPlacement(const std::string& fileName);

// Writes WindowsState, and with a normal state also Width, Height, Left and Top (a missing
// Left or Top is written as 0). False when the file could not be written.
bool SaveDialogPlacement(const std::string& fileName, const TDialogPlacement& placement);

// Where the expanded dialog goes in `workArea`: the stored size, at the stored position or
// centred, pulled back into the work area (the right and bottom edges first, then the left
// and top). The rectangle's height includes `checkBoxArea`.
TScreenRect PlaceInWorkArea(const TDialogPlacement& placement, const TScreenRect& workArea,
                            int checkBoxArea);

// The user's e-mail address typed last in the compact dialog ("[User] Email"), or empty.
std::string LoadUserEmail(const std::string& fileName);
bool SaveUserEmail(const std::string& fileName, const std::string& address);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_DIALOG_PLACEMENT_H_
