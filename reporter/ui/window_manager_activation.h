// Activating a window of this process through the window manager's protocol, on a display
// connection of the caller's own: for when the program's GUI thread does not answer.
#ifndef REPORTER_UI_WINDOW_MANAGER_ACTIVATION_H_
#define REPORTER_UI_WINDOW_MANAGER_ACTIVATION_H_

namespace zentralog {

// Asks the window manager to activate (and so restore, when minimised) the first top-level
// window in its client list that belongs to this process. False without an X display, a
// window manager that keeps a client list, or such a window. Safe from any thread.
bool activateOwnWindowThroughWindowManager();

}  // namespace zentralog

#endif  // REPORTER_UI_WINDOW_MANAGER_ACTIVATION_H_
