// A console program that carries the reporter and runs Qt threads as the scenario named by
// its first argument says. Each thread prints what the thread registry holds for it; the
// reports and Qt's own messages follow on the standard output and error.
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "platform/thread_identity_linux.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/threads/thread_registry.h"

namespace probe {

class EProbeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[gnu::noinline]] void raiseProbeFailure(const char* message) {
  throw EProbeFailure(message);
}

// The id of the last worker that printed its entry.
std::atomic<int32_t> g_workerId{0};

// Prints what the registry holds for the calling thread, the body of `threadObject`.
void printRegistryEntry(const QThread* threadObject) {
  g_workerId.store(platform::currentThreadId());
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

// A thread that prints its id and waits until `done` is set.
class TWaitingWorker : public QThread {
 public:
  TWaitingWorker(std::atomic<int>& started, const std::atomic<bool>& done)
      : started_(started), done_(done) {}

 protected:
  void run() override { waitUntilDone("qthread", started_, done_); }

 public:
  static void waitUntilDone(const char* kind, std::atomic<int>& started,
                            const std::atomic<bool>& done) {
    std::printf("%s %d\n", kind, platform::currentThreadId());
    ++started;
    while (!done.load()) {
      usleep(1000);
    }
  }

 private:
  std::atomic<int>& started_;
  const std::atomic<bool>& done_;
};

// With only the library threads' stacks in the report, a QThread's stack is shown and a
// plain thread's is not.
int libraryThreadStacks() {
  zentralog::CurrentZentraLogOptions().SetStackFlags(
      zentralog::flagSet<std::uint16_t>(zentralog::StackFlag::kStackOfLibraryThreads));
  std::atomic<int> started{0};
  std::atomic<bool> done{false};
  TWaitingWorker library(started, done);
  library.start();
  std::thread plain([&] { TWaitingWorker::waitUntilDone("plain", started, done); });
  while (started.load() != 2) {
    usleep(1000);
  }
  try {
    raiseProbeFailure("with a QThread running");
  } catch (...) {
    ExceptionManager(nullptr, nullptr, nullptr, 1, 0);
  }
  done.store(true);
  library.wait();
  plain.join();
  return 0;
}

// Waits until the worker's thread has ended. A thread whose exception nothing catches
// ends without finishing its QThread, so QThread::wait() would never return.
void waitForTheWorkerToEnd() {
  while (g_workerId.load() == 0 || platform::isThreadAlive(g_workerId.load())) {
    usleep(1000);
  }
}

}  // namespace probe

int main(int argc, char** argv) {
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (scenario == "escape") {
    // Never destroyed: Qt still takes the ended thread for running, and destroying a
    // running QThread is fatal.
    auto* worker = new probe::TProbeWorker(true);
    worker->start();
    probe::waitForTheWorkerToEnd();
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
    probe::waitForTheWorkerToEnd();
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
  if (scenario == "library-stacks") {
    return probe::libraryThreadStacks();
  }
  std::fprintf(stderr, "unknown scenario\n");
  return 2;
}
