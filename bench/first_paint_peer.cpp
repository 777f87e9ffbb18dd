// A bare Qt Widgets program that shows a message box and prints the monotonic clock's time
// (nanoseconds) of the box's first paint, then ends.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

class FirstPaint final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      std::printf("paint %lld\n", monotonicNs());
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMessageBox box(QMessageBox::Critical, "Error occurred", "Access violation at address 0.");
  FirstPaint watcher;
  box.installEventFilter(&watcher);
  box.show();
  return QApplication::exec();
}
