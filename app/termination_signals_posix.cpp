// Self-pipe delivery of the termination signals.
#include "termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end the handler reaches; -1 while no instance lives.
std::atomic<int> handlerWriteEnd{-1};

void onTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  const int fd = handlerWriteEnd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up for the GUI thread: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  handlerWriteEnd.store(writeEnd_);
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals() {
  for (int signalNumber : kSignals)
    ::signal(signalNumber, SIG_DFL);
  handlerWriteEnd.store(-1);
  if (readEnd_ >= 0) {
    close(readEnd_);
    close(writeEnd_);
  }
}

void TerminationSignals::install() {
  // Without a pipe the handlers could tell nobody: the signals keep their current action.
  if (writeEnd_ < 0)
    return;
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls of the GUI thread go on; the pipe wakes its event loop.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kSignals)
    sigaction(signalNumber, &action, nullptr);
}

void TerminationSignals::readPipe() {
  unsigned char bytes[16];
  ssize_t count;
  while ((count = read(readEnd_, bytes, sizeof(bytes))) > 0) {
    for (ssize_t i = 0; i < count; ++i)
      emit received(bytes[i]);
  }
}
