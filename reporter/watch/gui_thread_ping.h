// Whether the program's GUI thread answers: a harmless call queued to its event loop. The
// reporter core knows no window system; a window-system part of the reporter registers the
// provider.
#ifndef REPORTER_WATCH_GUI_THREAD_PING_H_
#define REPORTER_WATCH_GUI_THREAD_PING_H_

#include <chrono>
#include <cstdint>

namespace zentralog {

enum class GuiAnswer : std::uint8_t {
  kNoWindow,  // no GUI thread, or it answered without a visible main window
  kAnswered,  // the GUI thread ran the call and shows a main window
  kNoAnswer,  // the call has not run within the wait
};

// Queues the call (unless the previous one is still waiting to run) and waits up to `wait`
// for it to run. Must never throw; called from the freeze watcher's thread only.
using GuiThreadPing = GuiAnswer (*)(std::chrono::milliseconds wait);

// Sets the provider (null removes it). Safe from any thread.
void setGuiThreadPing(GuiThreadPing ping);

// The provider's answer; kNoWindow without a provider.
GuiAnswer pingGuiThread(std::chrono::milliseconds wait);

}  // namespace zentralog

#endif  // REPORTER_WATCH_GUI_THREAD_PING_H_
