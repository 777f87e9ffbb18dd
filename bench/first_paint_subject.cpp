// A Qt Widgets program that carries the reporter, meets an error on its GUI thread and prints
// the monotonic clock's times (nanoseconds) of the capture and of the reporter dialog's first
// paint (0 when it did not paint). The dialog closes itself after a second (its options'
// auto close).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "reporter/pipeline/exception_manager.h"
#include "reporter/ui/dialog_session.h"

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

[[gnu::noinline]] void raiseFailure() {
  throw std::runtime_error("Access violation at address 0.");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.show();
  QTimer::singleShot(0, &window, [] {
    std::atomic<long long> paint{0};
    std::atomic<bool> done{false};
    // Sleeps until the reporter hears of the paint, leaving both cores to the code measured;
    // a handling that ends without a paint leaves the time at 0.
    std::thread watcher([&] {
      while (!done.load()) {
        if (zentralog::waitForDialogPaint(std::chrono::milliseconds(50))) {
          paint.store(monotonicNs());
          return;
        }
      }
    });
    const long long capture = monotonicNs();
    try {
      raiseFailure();
    } catch (...) {
      ExceptionManager(nullptr, nullptr, nullptr, 0, 0);
    }
    done.store(true);
    watcher.join();
    std::printf("capture %lld paint %lld\n", capture, paint.load());
    std::fflush(stdout);
    QApplication::quit();
  });
  return QApplication::exec();
}
