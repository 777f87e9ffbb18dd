// The screenshot of a report: captured once per handled exception before the dialog, saved
// as PNG when the report is sent, then released.
#ifndef REPORTER_ATTACH_SCREENSHOT_H_
#define REPORTER_ATTACH_SCREENSHOT_H_

#include <optional>
#include <string>

#include "reporter/attach/screen_image.h"

namespace zentralog {

// Captures the screen through a display connection of its own, so it may run on the
// reporter's thread while the program's GUI thread waits or is frozen. With
// `activeWindowOnly` the area is the active window's frame; otherwise the union of this
// process's viewable windows widened to whole monitors (the whole screen when the process
// has no window or the monitors cannot be asked). The window that has the input focus gets
// a red double frame and the cursor is drawn in. Nothing when there is no X display (no
// DISPLAY, Wayland without XWayland, libX11 missing) or the capture fails.
std::optional<TScreenImage> captureScreen(bool activeWindowOnly);

// The process-wide capture used by the handling pipeline, one exception at a time; the
// functions are serialized by a lock of their own.

// Replaces the held capture by a new one (or by none, as captureScreen).
void CaptureScreenshot(bool activeWindowOnly);
// Writes the held capture as PNG to `path`; nothing for an empty path or no capture. A
// failure to encode or write is ignored (a missing file is simply not attached).
void SaveScreenshot(const std::string& path);
// Frees the held capture.
void ReleaseScreenshot();

}  // namespace zentralog

#endif  // REPORTER_ATTACH_SCREENSHOT_H_
