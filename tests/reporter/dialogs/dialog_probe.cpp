// A Qt Widgets program that carries the reporter and meets an error while its GUI thread
// cannot answer, as its first argument says: "blocked" (a worker reports while the GUI
// thread waits for the worker to end) or "gui" (the GUI thread itself reports from a slot,
// and waits in the reporter while its window keeps ticking). "late-window" reports as "gui"
// does, with a second window opening while the dialog is shown. The other scenarios report
// as "blocked" does: "on-request" when a line arrives on its standard input (not after the
// delay); "custom-button" with the custom button, whose handler closes the dialog at the
// second click; "terminate" with the terminate button, whose action event cancels the first
// choice; "reproduce" asking for the steps that reproduce the error. It prints what
// happened after the dialog: the clipboard's length, the ticks and clicks its window saw,
// then "went on"; the handlers print each event they see. A second argument delays the
// error by that many milliseconds (300 by default), a third places the window's left edge
// (0 by default).
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/zentra_log_events.h"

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

void say(const char* what, int count) {
  std::printf("%s %d\n", what, count);
  std::fflush(stdout);
}

// The options and event handlers of the scenarios that use them.
void prepareScenario(std::string_view scenario) {
  using namespace zentralog;
  TZentraModuleOptionsEx& options = CurrentZentraLogOptions();
  TZentraLogEventHandlers& handlers = ZentraLogGlobalHandlers();
  if (scenario == "custom-button") {
    options.SetDialogFlags(options.DialogFlags() |
                           flagSet<std::uint16_t>(DialogFlag::kShowCustomButton));
    handlers.OnCustomButtonClick = [clicks = 0](auto&, bool& closeDialog) mutable {
      say("custom button", ++clicks);
      closeDialog = clicks >= 2;
    };
  } else if (scenario == "terminate") {
    options.SetAfterErrorAction(1);
    options.SetActionOfferAfter(0);
    handlers.OnExceptionActionNotify = [chosen = 0](auto&, std::uint8_t action,
                                                    bool& execute) mutable {
      if (action == atTerminateOrRestart) {
        say("terminate chosen", ++chosen);
        execute = chosen >= 2;
      }
    };
  } else if (scenario == "reproduce") {
    options.SetReportFlags(options.ReportFlags() |
                           flagSet<std::uint8_t>(ReportFlag::kAskReproduceSteps));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  const int delay = argc > 2 ? std::atoi(argv[2]) : 300;
  const int left = argc > 3 ? std::atoi(argv[3]) : 0;
  prepareScenario(scenario);
  TProbeWindow window;
  window.move(left, 0);
  window.show();
  // "late-window": a second window opens while the dialog is shown.
  QLabel lateWindow(QStringLiteral("late"));
  lateWindow.setWindowTitle(QStringLiteral("Late window"));
  lateWindow.setMinimumSize(500, 400);
  const auto meetError = [&] {
    const int ticksBefore = window.ticks;
    if (scenario == "late-window") {
      QTimer::singleShot(1500, &lateWindow, [&] { lateWindow.show(); });
    }
    if (scenario == "gui" || scenario == "late-window") {
      reportProbeFailure();
    } else {
      std::thread(reportProbeFailure).join();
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
  };
  // "on-request": the error comes when a line arrives on standard input, so that the test
  // decides when, after it has seen the window where it wants it.
  std::unique_ptr<QSocketNotifier> request;
  if (scenario == "on-request") {
    request = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(request.get(), &QSocketNotifier::activated, &window, [&] {
      request->setEnabled(false);
      meetError();
    });
  } else {
    QTimer::singleShot(delay, &window, meetError);
  }
  return QApplication::exec();
}
