/*
 * Walks the window manager's client list in mapping order and activates the first window whose
 * _NET_WM_PID is this process's id.
 */
#include "reporter/ui/window_manager_activation.h"

#include <unistd.h>

#include "reporter/ui/x11_client_windows.h"

namespace zentralog {

bool activateOwnWindowThroughWindowManager() {
  // The display connection stays open until `windows` is destroyed on return.
  const auto windows = TX11ClientWindows::open();
  if (!windows) {
    return false;
  }
  const auto self = static_cast<std::uint32_t>(getpid());
  for (const TX11Window window : windows->mappingOrder()) {
    // A window without the property gives nullopt, which never equals `self`.
    if (windows->processOf(window) == self) {
      windows->activate(window);
      return true;
    }
  }
  return false;
}

}  // namespace zentralog
