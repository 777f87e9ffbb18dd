// Reads the active top-level window and the focused widget of the program's QApplication
// for the reports, and registers that reader with the reporter core when the program starts.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "reporter/report/active_window_texts.h"

namespace zentralog {

namespace {

// How long a capture on another thread waits for the GUI thread's answer.
constexpr std::chrono::milliseconds kGuiThreadWait{50};
constexpr qsizetype kTextLength = 256;

std::string limited(const QString& text) {
  return text.left(kTextLength).toStdString();
}

// The text a user sees in `widget`: a password field shows one "*" per character, a field
// that echoes nothing shows nothing, other widgets than fields, buttons and labels none.
QString visibleText(const QWidget& widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    switch (edit->echoMode()) {
      case QLineEdit::Normal:
        return edit->text();
      case QLineEdit::NoEcho:
        return {};
      case QLineEdit::Password:
      case QLineEdit::PasswordEchoOnEdit:
        return QString(edit->text().toUcs4().size(), QLatin1Char('*'));
    }
    return {};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->text();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->text();
  }
  return {};
}

ActiveWindowTexts readOnGuiThread() {
  ActiveWindowTexts texts;
  if (const QWidget* window = QApplication::activeWindow()) {
    texts.formClass = limited(QString::fromLatin1(window->metaObject()->className()));
    texts.formText = limited(window->windowTitle());
  }
  if (const QWidget* focus = QApplication::focusWidget()) {
    texts.controlClass = limited(QString::fromLatin1(focus->metaObject()->className()));
    texts.controlText = limited(visibleText(*focus));
  }
  return texts;
}

// The answer of the GUI thread to one capture on another thread; shared, because the GUI
// thread may answer after the capture stopped waiting.
struct PendingAnswer {
  std::mutex lock;
  std::condition_variable answered;
  bool ready = false;
  ActiveWindowTexts texts;
};

ActiveWindowTexts askGuiThread(QApplication& application) {
  const auto pending = std::make_shared<PendingAnswer>();
  const bool queued = QMetaObject::invokeMethod(
      &application,
      [pending] {
        ActiveWindowTexts texts = readOnGuiThread();
        const std::lock_guard<std::mutex> guard(pending->lock);
        pending->texts = std::move(texts);
        pending->ready = true;
        pending->answered.notify_all();
      },
      Qt::QueuedConnection);
  if (!queued) {
    return {};
  }
  std::unique_lock<std::mutex> guard(pending->lock);
  if (!pending->answered.wait_for(guard, kGuiThreadWait, [&] { return pending->ready; })) {
    return {};
  }
  return std::move(pending->texts);
}

ActiveWindowTexts readQtActiveWindowTexts() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    return {};
  }
  try {
    if (QThread::currentThread() == application->thread()) {
      return readOnGuiThread();
    }
    return askGuiThread(*application);
  } catch (...) {
    return {};
  }
}

// Registers the provider when the program starts.
const bool g_registered = [] {
  setActiveWindowTextsProvider(&readQtActiveWindowTexts);
  return true;
}();

}  // namespace

}  // namespace zentralog
