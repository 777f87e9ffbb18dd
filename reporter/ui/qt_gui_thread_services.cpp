// The GUI thread services of a Qt Widgets program, registered when the program starts.
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "reporter/ui/gui_thread_services.h"
#include "reporter/ui/window_manager_activation.h"

namespace zentralog {

namespace {

// How long a request from another thread waits for the GUI thread.
constexpr std::chrono::milliseconds kGuiThreadWait{50};

QApplication* application() {
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Installed on the application while a waiting GUI thread processes its events: the user's
// input gets a beep instead of reaching the program's windows, and neither the user nor a
// quit request can close them.
class WaitingEventFilter final : public QObject {
 public:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (isUserInput(event->type())) {
      if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
          event->type() == QEvent::NonClientAreaMouseButtonPress) {
        QApplication::beep();
      }
      return true;
    }
    return event->type() == QEvent::Quit || event->type() == QEvent::Close;
  }
};

bool isGuiThread() {
  QApplication* app = application();
  return app != nullptr && QThread::currentThread() == app->thread();
}

bool processWaitingEvents() {
  QApplication* app = application();
  if (app == nullptr) {
    return true;
  }
  WaitingEventFilter filter;
  app->installEventFilter(&filter);
  bool ok = true;
  try {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } catch (...) {
    ok = false;
  }
  app->removeEventFilter(&filter);
  return ok;
}

// The program's main window: the first visible top-level widget that is no dialog, else the
// first visible top-level one.
QWidget* mainWindow() {
  QWidget* candidate = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() && !widget->isMinimized()) {
      continue;
    }
    if (widget->windowType() == Qt::Window) {
      return widget;
    }
    if (candidate == nullptr) {
      candidate = widget;
    }
  }
  return candidate;
}

void bringToFrontOnGuiThread() {
  QWidget* window = mainWindow();
  if (window == nullptr) {
    return;
  }
  if (window->isMinimized()) {
    window->showNormal();
  } else if (QWidget* popup = QApplication::activePopupWidget()) {
    window = popup;
  }
  window->raise();
  window->activateWindow();
}

// What becomes of work that the GUI thread reaches only after the caller stopped waiting.
enum class LateWork : std::uint8_t {
  kRun,   // still done then (the clipboard: the text is wanted whenever it comes)
  kDrop,  // no longer wanted (raising the main window would cover a dialog shown meanwhile)
};

// Runs `work` on the GUI thread and waits up to kGuiThreadWait for it; the state is shared,
// because the GUI thread may reach it after the caller stopped waiting.
template <typename Work>
bool runOnGuiThread(Work work, LateWork late) {
  QApplication* app = application();
  if (app == nullptr) {
    return false;
  }
  if (isGuiThread()) {
    work();
    return true;
  }
  struct Done {
    std::mutex lock;
    std::condition_variable signal;
    bool done = false;
    bool abandoned = false;
  };
  const auto done = std::make_shared<Done>();
  const bool queued = QMetaObject::invokeMethod(
      app,
      [done, work, late] {
        {
          const std::lock_guard<std::mutex> guard(done->lock);
          if (done->abandoned && late == LateWork::kDrop) {
            return;
          }
        }
        work();
        const std::lock_guard<std::mutex> guard(done->lock);
        done->done = true;
        done->signal.notify_all();
      },
      Qt::QueuedConnection);
  if (!queued) {
    return false;
  }
  std::unique_lock<std::mutex> guard(done->lock);
  if (done->signal.wait_for(guard, kGuiThreadWait, [&] { return done->done; })) {
    return true;
  }
  done->abandoned = true;
  return false;
}

bool bringMainWindowToFront() {
  try {
    // A GUI thread that does not answer (blocked, frozen) cannot do it: the window manager
    // is asked instead, from this thread.
    return runOnGuiThread(&bringToFrontOnGuiThread, LateWork::kDrop) ||
           activateOwnWindowThroughWindowManager();
  } catch (...) {
    return false;
  }
}

void copyToClipboard(const std::string& text) {
  try {
    runOnGuiThread([copy = QString::fromStdString(
                        text)] { QApplication::clipboard()->setText(copy, QClipboard::Clipboard); },
                   LateWork::kRun);
  } catch (...) {
  }
}

void beep() {
  try {
    runOnGuiThread([] { QApplication::beep(); }, LateWork::kDrop);
  } catch (...) {
  }
}

const TGuiThreadServices kQtServices = {
    &isGuiThread, &processWaitingEvents, &bringMainWindowToFront, &copyToClipboard, &beep,
};

const bool g_registered = [] {
  setGuiThreadServices(&kQtServices);
  return true;
}();

}  // namespace

}  // namespace zentralog
