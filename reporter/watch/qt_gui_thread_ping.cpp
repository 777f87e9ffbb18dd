// The freeze watcher's call to the GUI thread of the program's QApplication, registered
// with the reporter when the program starts.
#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "reporter/watch/gui_thread_ping.h"

namespace zentralog {

namespace {

// One queued call; shared, because the GUI thread may run it after the watcher stopped
// waiting.
struct PendingCall {
  std::mutex lock;
  std::condition_variable ran;
  bool done = false;
  bool mainWindowShown = false;
};

// The call still queued from an earlier ping; only the watcher's thread touches it.
std::shared_ptr<PendingCall> g_pending;

// Set once the application's event loop has ended: its main window is closed, and the
// program's shutdown (closing its database, say) that follows is not a freeze.
std::atomic<bool> g_quitting{false};
std::once_flag g_quitWatch;

// A visible top-level window of non-empty size that is a plain window or a dialog.
bool showsMainWindow() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = widget->windowType();
    if (widget->isVisible() && !widget->size().isEmpty() &&
        (type == Qt::Window || type == Qt::Dialog)) {
      return true;
    }
  }
  return false;
}

GuiAnswer pingQtGuiThread(std::chrono::milliseconds wait) {
  try {
    if (g_quitting.load()) {
      g_pending.reset();
      return GuiAnswer::kNoWindow;
    }
    if (!g_pending) {
      auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
      if (application == nullptr) {
        return GuiAnswer::kNoWindow;
      }
      std::call_once(g_quitWatch, [application] {
        QObject::connect(
            application, &QCoreApplication::aboutToQuit, application,
            [] { g_quitting.store(true); }, Qt::DirectConnection);
      });
      auto pending = std::make_shared<PendingCall>();
      const bool queued = QMetaObject::invokeMethod(
          application,
          [pending] {
            const bool shown = showsMainWindow();
            const std::lock_guard<std::mutex> guard(pending->lock);
            pending->mainWindowShown = shown;
            pending->done = true;
            pending->ran.notify_all();
          },
          Qt::QueuedConnection);
      if (!queued) {
        return GuiAnswer::kNoWindow;
      }
      g_pending = std::move(pending);
    }
    std::unique_lock<std::mutex> guard(g_pending->lock);
    if (!g_pending->ran.wait_for(guard, wait,
                                 [] { return g_pending->done || g_quitting.load(); })) {
      return GuiAnswer::kNoAnswer;
    }
    if (!g_pending->done) {
      // The loop that would have run the call has ended.
      guard.unlock();
      g_pending.reset();
      return GuiAnswer::kNoWindow;
    }
    const bool shown = g_pending->mainWindowShown;
    guard.unlock();
    g_pending.reset();
    return shown ? GuiAnswer::kAnswered : GuiAnswer::kNoWindow;
  } catch (...) {
    return GuiAnswer::kNoWindow;
  }
}

// Registers the provider when the program starts.
const bool g_registered = [] {
  setGuiThreadPing(&pingQtGuiThread);
  return true;
}();

}  // namespace

}  // namespace zentralog
