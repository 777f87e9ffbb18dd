// A Qt Widgets program that carries the reporter and meets an error while its GUI thread
// cannot answer, as its first argument says: "blocked" (a worker reports while the GUI
// thread waits for the worker to end) or "gui" (the GUI thread itself reports from a slot,
// and waits in the reporter while its window keeps ticking). It prints what happened after
// the dialog: the clipboard's length, the ticks and clicks its window saw, then "went on".
// A second argument delays the error by that many milliseconds (300 by default).
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "reporter/pipeline/exception_manager.h"

namespace {

class EProbeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[gnu::noinline]] void raiseProbeFailure() {
  throw EProbeFailure("Probe failure while the window waits.");
}

// Raises and hands the exception to the reporter from the catch block.
void reportProbeFailure() {
  try {
    raiseProbeFailure();
  } catch (...) {
    ExceptionManager(nullptr, nullptr, nullptr, 0, 0);
  }
}

// The main window: counts its timer's ticks and the clicks it receives.
class TProbeWindow final : public QLabel {
 public:
  TProbeWindow() {
    setWindowTitle(QStringLiteral("Probe window"));
    setMinimumSize(400, 300);
    setAlignment(Qt::AlignCenter);
    auto* ticker = new QTimer(this);
    connect(ticker, &QTimer::timeout, this, [this] {
      ++ticks;
      setText(QString::number(ticks));
    });
    ticker->start(50);
  }

  int ticks = 0;
  int clicks = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++clicks;
    QLabel::mousePressEvent(event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  const int delay = argc > 2 ? std::atoi(argv[2]) : 300;
  TProbeWindow window;
  window.move(0, 0);
  window.show();
  // "late-window": a second window opens while the dialog is shown.
  QLabel lateWindow(QStringLiteral("late"));
  lateWindow.setWindowTitle(QStringLiteral("Late window"));
  lateWindow.setMinimumSize(500, 400);
  QTimer::singleShot(delay, &window, [&] {
    const int ticksBefore = window.ticks;
    if (scenario == "late-window") {
      QTimer::singleShot(1500, &lateWindow, [&] { lateWindow.show(); });
    }
    if (scenario == "blocked") {
      std::thread(reportProbeFailure).join();
    } else {
      reportProbeFailure();
    }
    std::printf("ticks while waiting %d\n", window.ticks - ticksBefore);
    QTimer::singleShot(200, &window, [&] {
      std::printf("clicks %d\n", window.clicks);
      std::printf("clipboard %lld\n",
                  static_cast<long long>(QApplication::clipboard()->text().size()));
      std::printf("went on\n");
      std::fflush(stdout);
      QApplication::quit();
    });
  });
  return QApplication::exec();
}
