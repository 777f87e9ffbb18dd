/*
 * Runs the dialog helper as a child process joined by a Unix socket pair: it sends the helper a
 * request, waits until the helper reports that it painted, then answers its custom-button frames
 * until a result arrives. A helper may be spawned ahead of time and handed to the next
 * runDialog(). Process-wide state links threads: a paint flag with a condition variable serves
 * waitForDialogPaint(), and the open-dialog pointer with a close-request flag lets
 * requestDialogClose() reach a dialog shown now or later. A dialog goes through spawn,
 * sendRequest, waitShown, a receive loop and finish, in that order.
 */
#include "reporter/ui/dialog_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/process_environment.h"
#include "reporter/ui/dialog_wire.h"

namespace zentralog {

namespace {

// The descriptor number the helper finds its end of the socket at.
constexpr int kHelperFd = 3;

// Set by waitShown() on the first kShown frame and left set until clearDialogPainted(), so a later
// waiter returns at once.
std::atomic<bool> g_painted{false};
// Wakes the threads in waitForDialogPaint() when the dialog has painted.
std::mutex g_paintLock;
std::condition_variable g_paintSeen;

void markDialogPainted() {
  {
    const std::lock_guard<std::mutex> guard(g_paintLock);
    // Stored under the lock, so a waiter that has just checked the predicate cannot miss the
    // notify between its check and its sleep.
    g_painted.store(true, std::memory_order_release);
  }
  g_paintSeen.notify_all();
}

std::mutex g_prestartLock;
// A helper spawned ahead of time, owned here until takeHelper() moves it out or
// discardPrestartedHelper() destroys it.
std::unique_ptr<TDialogProcess> g_prestarted;

// The dialog of runDialog() from its first paint to its answer, and whether it is to be
// closed; every message to it is sent under the lock, as the close request may come from
// another thread.
std::mutex g_openLock;
TDialogProcess* g_open = nullptr;
// Stays true after the dialog answers, until clearDialogCloseRequest(), so a dialog shown after
// the request is closed as soon as it registers.
bool g_closeRequested = false;

// Callers hold g_openLock, so this frame cannot interleave with the custom-button reply of
// runDialog().
void sendClose(TDialogProcess& process) {
  process.channel().send(TMessageType::kClose, {});
}

// Registers the shown dialog of runDialog() for the time of its answer.
class ScopedOpenDialog final {
 public:
  explicit ScopedOpenDialog(TDialogProcess& process) {
    const std::lock_guard<std::mutex> guard(g_openLock);
    g_open = &process;
    // A close requested before this dialog was registered is delivered now.
    if (g_closeRequested) {
      sendClose(process);
    }
  }
  // Runs before runDialog() calls finish(), so requestDialogClose() never sends on a channel that
  // finish() has reset.
  ~ScopedOpenDialog() {
    const std::lock_guard<std::mutex> guard(g_openLock);
    g_open = nullptr;
  }
  ScopedOpenDialog(const ScopedOpenDialog&) = delete;
  ScopedOpenDialog& operator=(const ScopedOpenDialog&) = delete;
};

// The prestarted helper, or a new one; null when none can be started.
std::unique_ptr<TDialogProcess> takeHelper() {
  {
    const std::lock_guard<std::mutex> guard(g_prestartLock);
    if (g_prestarted) {
      // The move leaves the slot empty, so the next prestartDialogHelper() spawns a fresh helper.
      return std::move(g_prestarted);
    }
  }
  auto process = std::make_unique<TDialogProcess>();
  // A failed spawn gives null, and the half-built process is destroyed with its unique_ptr.
  return process->spawn() ? std::move(process) : nullptr;
}

bool isExecutable(const std::filesystem::path& path) {
  return access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Picks the helper: ZENTRALOG_UI when set and non-empty, else zentralog-ui beside this program's
// executable when that is executable, else the build-time path, which is not checked.
std::string dialogHelperPath() {
  if (const char* path = std::getenv("ZENTRALOG_UI"); path != nullptr && *path != '\0') {
    return path;
  }
  std::error_code error;
  // On failure `error` is set and the check beside the executable is skipped.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = program.parent_path() / "zentralog-ui";
    if (isExecutable(beside)) {
      return beside.string();
    }
  }
  return ZENTRALOG_UI_BUILD_PATH;
}

bool dialogHasPainted() {
  return g_painted.load(std::memory_order_acquire);
}

void clearDialogPainted() {
  g_painted.store(false, std::memory_order_release);
}

// True when a paint was seen within `timeout`, including one before the call; false on timeout.
bool waitForDialogPaint(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(g_paintLock);
  return g_paintSeen.wait_for(guard, timeout, [] { return dialogHasPainted(); });
}

// The flag is set even with no dialog open, so the next dialog of runDialog() gets the close when
// it registers.
void requestDialogClose() {
  const std::lock_guard<std::mutex> guard(g_openLock);
  g_closeRequested = true;
  if (g_open != nullptr) {
    sendClose(*g_open);
  }
}

void clearDialogCloseRequest() {
  const std::lock_guard<std::mutex> guard(g_openLock);
  g_closeRequested = false;
}

TDialogProcess::~TDialogProcess() {
  // Kills and reaps a helper that was never finished, such as an unused prestarted one.
  finish(/*kill=*/true);
}

void prestartDialogHelper() {
  // The lock is held through the spawn, so two callers cannot start two helpers; takeHelper()
  // waits meanwhile.
  const std::lock_guard<std::mutex> guard(g_prestartLock);
  if (g_prestarted) {
    return;
  }
  auto process = std::make_unique<TDialogProcess>();
  if (process->spawn()) {
    g_prestarted = std::move(process);
  }
}

void discardPrestartedHelper() {
  const std::lock_guard<std::mutex> guard(g_prestartLock);
  g_prestarted.reset();
}

// The parent keeps ends[0] as the channel; the child gets ends[1] duplicated onto descriptor 3 and
// is told so by "--fd 3". SOCK_CLOEXEC closes both original ends in the child at exec, while the
// dup2 copy loses close-on-exec and stays open.
bool TDialogProcess::spawn() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return false;
  }
  channel_ = std::make_unique<TDialogChannel>(ends[0]);
  const std::string helper = dialogHelperPath();
  const std::string fdText = std::to_string(kHelperFd);
  std::vector<char*> arguments = {const_cast<char*>(helper.c_str()), const_cast<char*>("--fd"),
                                  const_cast<char*>(fdText.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kHelperFd);
  const int failed = posix_spawn(&pid_, helper.c_str(), &actions, nullptr, arguments.data(),
                                 platform::childEnvironment().data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the child's end is closed, so the channel sees end of stream once the
  // helper exits.
  close(ends[1]);
  if (failed != 0) {
    // -1 marks no child, so finish() waits for nothing.
    pid_ = -1;
    return false;
  }
  return true;
}

bool TDialogProcess::sendRequest(const TDialogRequest& request) {
  return channel_ && channel_->send(TMessageType::kRequest, encodeRequest(request));
}

bool TDialogProcess::waitShown() {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole startup: frames other than kShown are skipped, and each receive
  // gets only the time that is left.
  const Clock::time_point deadline = Clock::now() + kDialogStartupCheck;
  TDialogFrame frame;
  while (channel_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A timeout, a closed socket or a receive error kills and reaps the helper.
    if (left.count() <= 0 || channel_->receive(frame, left) != TReceiveStatus::kFrame) {
      finish(/*kill=*/true);
      return false;
    }
    if (frame.type == TMessageType::kShown) {
      // Wakes the threads in waitForDialogPaint().
      markDialogPainted();
      return true;
    }
  }
  return false;
}

// The channel is closed before the blocking wait, ending the stream on the helper's side.
void TDialogProcess::finish(bool kill) {
  channel_.reset();
  // No child, or one already reaped, so a second finish() does nothing.
  if (pid_ <= 0) {
    return;
  }
  if (kill) {
    ::kill(pid_, SIGKILL);
  }
  // Retried only when a signal interrupted waitpid; reaping keeps the helper from staying a
  // zombie.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

// outcome.shown stays false when no helper could be taken, the request not be sent, or no paint
// came in time; once shown, a loop that ends without a result leaves outcome.result at its
// default.
TDialogOutcome runDialog(const TDialogRequest& request, const std::function<bool()>& customButton) {
  TDialogOutcome outcome;
  try {
    const std::unique_ptr<TDialogProcess> process = takeHelper();
    // A failed waitShown() has already killed the helper; the unique_ptr destroys the process on
    // each return.
    if (!process || !process->sendRequest(request) || !process->waitShown()) {
      return outcome;
    }
    outcome.shown = true;
    {
      const ScopedOpenDialog open(*process);
      TDialogFrame frame;
      // The loop ends on a result frame or on any receive status other than a frame.
      while (process->channel().receive(frame, std::chrono::milliseconds(-1)) ==
             TReceiveStatus::kFrame) {
        if (frame.type == TMessageType::kCustomButton) {
          // Without a callback the reply carries false.
          const bool close = customButton ? customButton() : false;
          TWireWriter reply;
          reply.putBool(close);
          // Keeps this reply from interleaving with a close sent from another thread.
          const std::lock_guard<std::mutex> guard(g_openLock);
          process->channel().send(TMessageType::kCustomButtonReply, reply.bytes());
        } else if (frame.type == TMessageType::kResult) {
          outcome.result = decodeResult(frame.payload);
          break;
        }
      }
    }
    // Waits for the helper to exit by itself, without a kill.
    process->finish(/*kill=*/false);
  } catch (...) {
    // A failure of our own (memory) counts as a dialog without an answer.
  }
  return outcome;
}

bool TSendProgressSession::open(const TDialogRequest& request) {
  // On failure open_ stays false, so setText() and setPosition() send nothing.
  open_ = process_.start(request) && process_.waitShown();
  return open_;
}

void TSendProgressSession::setText(const std::string& text) {
  if (open_) {
    // A failed send closes the session for every later call.
    open_ = process_.channel().send(TMessageType::kProgressText, text);
  }
}

void TSendProgressSession::setPosition(int position) {
  if (open_) {
    TWireWriter payload;
    payload.putI32(position);
    open_ = process_.channel().send(TMessageType::kProgressPosition, payload.bytes());
  }
}

void TSendProgressSession::close() {
  if (open_) {
    // kProgressEnd goes only to a session still open; finish() reaps the helper either way.
    process_.channel().send(TMessageType::kProgressEnd, {});
  }
  open_ = false;
  process_.finish(/*kill=*/false);
}

}  // namespace zentralog
