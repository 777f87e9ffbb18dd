// The program built with one addition for the freeze tests: when the environment variable
// FREEZING_RELEASE_FILE names a file, F12 prints "frozen" and blocks the GUI thread until that
// file exists, then prints "unblocked". Everything else is the program as shipped.
#include <QByteArray>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QObject>
#include <chrono>
#include <cstdio>
#include <thread>

#include "run_especificacoes.h"
#include "tapplication.h"

namespace {

// Blocks in a frame of its own, so that the freeze report's stack shows where.
[[gnu::noinline]] void blockGuiThread(const QString& releaseFile) {
  while (!QFileInfo::exists(releaseFile))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  asm volatile("" ::: "memory");
}

class FreezeKey final : public QObject {
 public:
  explicit FreezeKey(QString releaseFile) : releaseFile_(std::move(releaseFile)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!releaseFile_.isEmpty() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
      std::printf("frozen\n");
      std::fflush(stdout);
      blockGuiThread(releaseFile_);
      std::printf("unblocked\n");
      std::fflush(stdout);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString releaseFile_;
};

}  // namespace

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  FreezeKey freezeKey(QString::fromLocal8Bit(qgetenv("FREEZING_RELEASE_FILE")));
  application.installEventFilter(&freezeKey);
  return runEspecificacoes(application);
}
