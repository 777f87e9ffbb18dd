// The window manager's view of the top-level windows on X11 (the extended window manager
// hints): its client list in mapping and stacking order, the process of a window, the active window
// and a request to activate one, on a display connection of the caller's own; and where the
// foreground window is, with or without a window manager.
#ifndef REPORTER_UI_X11_CLIENT_WINDOWS_H_
#define REPORTER_UI_X11_CLIENT_WINDOWS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace zentralog {

using TX11Window = std::uint32_t;

class TX11ClientWindows {
 public:
  // Opens the display of the environment; nullptr without a display or a window manager
  // that keeps a client list.
  static std::unique_ptr<TX11ClientWindows> open();
  ~TX11ClientWindows();
  TX11ClientWindows(const TX11ClientWindows&) = delete;
  TX11ClientWindows& operator=(const TX11ClientWindows&) = delete;

  // The managed top-level windows in the order they were mapped.
  std::vector<TX11Window> mappingOrder() const;
  // The managed top-level windows, bottom-most first.
  std::vector<TX11Window> stackingOrder() const;
  // The process that a window declares as its owner.
  std::optional<std::uint32_t> processOf(TX11Window window) const;
  // The window that has the input focus, 0 when none.
  TX11Window activeWindow() const;
  // Asks the window manager to activate (raise, focus, restore) `window` on the user's
  // behalf, which window managers do not refuse.
  void activate(TX11Window window) const;

 private:
  TX11ClientWindows(xcb_connection_t* connection, std::uint32_t root);

  xcb_connection_t* connection_;
  std::uint32_t root_;
  std::uint32_t clientList_ = 0;
  std::uint32_t clientListStacking_ = 0;
  std::uint32_t wmPid_ = 0;
  std::uint32_t activeWindow_ = 0;
};

// A window's rectangle in pixels of the root window.
struct TX11WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The rectangle of the user's foreground window: the window manager's active window, or
// without one the window that holds the X input focus; on a display connection of its own,
// closed again. Nullopt without an X display, when no window is active and the focus is on
// the root window or nowhere, or when the window went away meanwhile. A minimised active
// window gives the rectangle it had when it was shown. Safe from any thread.
std::optional<TX11WindowRect> foregroundWindowRect();

}  // namespace zentralog

#endif  // REPORTER_UI_X11_CLIENT_WINDOWS_H_
