// A console program that carries the reporter and runs Qt threads as the scenario named by
// its first argument says. Each thread prints what the thread registry holds for it; the
// reports and Qt's own messages follow on the standard output and error.
#include <QThread>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "platform/thread_identity_linux.h"
#include "reporter/threads/thread_registry.h"

namespace probe {

class EProbeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[gnu::noinline]] void raiseProbeFailure(const char* message) {
  throw EProbeFailure(message);
}

// Prints what the registry holds for the calling thread, the body of `threadObject`.
void printRegistryEntry(const QThread* threadObject) {
  zentralog::TZentraThreadEntry entry;
  const bool registered = zentralog::threadRegistry().find(platform::currentThreadId(), entry);
  std::printf("worker %d class %s object %s\n", platform::currentThreadId(),
              registered ? entry.threadClassName.c_str() : "-",
              registered && entry.threadObject == threadObject ? "this" : "other");
}

// A thread whose body raises when asked to.
class TProbeWorker : public QThread {
 public:
  explicit TProbeWorker(bool raises) : raises_(raises) {}

  // The body, called directly on the calling thread.
  void runHere() { run(); }

 protected:
  void run() override {
    if (QThread::currentThread() == this) {
      printRegistryEntry(this);
    }
    if (raises_) {
      raiseProbeFailure("escaped run");
    }
  }

 private:
  bool raises_;
};

}  // namespace probe

int main(int argc, char** argv) {
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (scenario == "escape") {
    probe::TProbeWorker worker(true);
    worker.start();
    worker.wait();
    std::printf("after the thread\n");
    return 0;
  }
  if (scenario == "create") {
    // A thread of the library's own class for a function, whose table lies in the library.
    QThread* thread = QThread::create([] {
      probe::printRegistryEntry(QThread::currentThread());
      probe::raiseProbeFailure("escaped a function");
    });
    thread->start();
    thread->wait();
    std::printf("after the thread\n");
    return 0;
  }
  if (scenario == "quiet") {
    // Two threads of one class at once; then the same class's body, raising, called on
    // the main thread where the program catches what it raises.
    probe::TProbeWorker first(false);
    probe::TProbeWorker second(false);
    first.start();
    second.start();
    first.wait();
    second.wait();
    probe::TProbeWorker direct(true);
    try {
      direct.runHere();
    } catch (const probe::EProbeFailure& failure) {
      std::printf("caught %s on the main thread\n", failure.what());
    }
    return 0;
  }
  std::fprintf(stderr, "unknown scenario\n");
  return 2;
}
