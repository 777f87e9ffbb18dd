// Start-up of especificacoes, from starting the process to its main window being shown on a
// private Xvfb display, against the same program built without the reporter, on the same
// demo database in the same run.
//
// Ratios and goals (wall time to the window):
//   BM_Startup_WithReporter / BM_Startup_WithoutReporter              <= 1.10
//   BM_Startup_WithFreezeWatcher / BM_Startup_WithoutReporter         <= 1.10
//   BM_Startup_WithEveryStartupOption / BM_Startup_WithoutReporter    <= 1.10
// The last two run copies of the program whose options switch on the freeze watcher, and
// what the shipped program can switch on at start-up: the freeze watcher, and leak detection
// with its switches that act while the program runs (the one that frees the leaked blocks
// acts only at its end).
//
// The four programs are started in turn, one of each per round (bench/interleaved_rounds.h),
// and each benchmark reports its column with the median of its rounds' ratios to the program
// without the reporter. Each start runs the program, waits for the X server to map a window
// of that process, then ends it with SIGTERM (it closes as its "Sair" button does) and checks
// that it ended with status 0; a program that showed an error instead ends otherwise and
// fails the run.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/interleaved_rounds.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kWindowWait = std::chrono::seconds(60);
constexpr auto kEndWait = std::chrono::seconds(30);

// Starts `argv` with `environment`; the pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) {
    env.push_back(const_cast<char*>(entry.c_str()));
  }
  env.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, args[0], actions, nullptr, args.data(), env.data()) == 0 ? pid : -1;
}

// Waits for `pid` until `deadline`, then kills it; its wait status, or -1.
int reap(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  return status;
}

// What every start needs, set up once per run: a private Xvfb display watched for mapped
// windows, and a demo database with its own lock folder.
class StartupStage {
 public:
  static StartupStage& instance() {
    static StartupStage stage;
    return stage;
  }
  const std::string& error() const { return error_; }
  const std::string& freezeWatcherProgram() const { return freezeWatcherProgram_; }
  const std::string& everyOptionProgram() const { return everyOptionProgram_; }

  // Starts `program` and waits for a window of it to be mapped; the time that took, or a
  // negative duration when no window came. `pid` is the started program.
  std::chrono::duration<double> startUntilShown(const std::string& program, pid_t& pid) {
    const Clock::time_point start = Clock::now();
    pid = spawn({program}, environment_);
    if (pid < 0) {
      return std::chrono::duration<double>(-1);
    }
    while (Clock::now() - start < kWindowWait) {
      if (XPending(display_) == 0) {
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, 100);
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify && windowPid(event.xmap.window) == pid) {
        return Clock::now() - start;
      }
    }
    return std::chrono::duration<double>(-1);
  }

  // Ends the started program as a user's SIGTERM does; true when it ended with status 0.
  static bool end(pid_t pid) {
    kill(pid, SIGTERM);
    const int status = reap(pid, Clock::now() + kEndWait);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  StartupStage() {
    char folderTemplate[] = "/tmp/startup-bench-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
      error_ = "cannot make a temporary folder";
      return;
    }
    folder_ = folderTemplate;
    const std::string database = folder_ + "/demo.fdb";
    const std::string command =
        "bash '" STARTUP_SOURCE_DIR "/scripts/create-demo-db.sh' '" + database + "' >/dev/null";
    if (std::system(command.c_str()) != 0) {
      error_ = "the demo database could not be created";
      return;
    }
    fs::create_directories(folder_ + "/lock");
    freezeWatcherProgram_ =
        copyWithOptions("freeze-watcher", "FreezeDetection=true FreezeSeconds=60");
    everyOptionProgram_ =
        copyWithOptions("every-option", "FreezeDetection=true FreezeSeconds=60 Byte14=0x13");
    if (freezeWatcherProgram_.empty() || everyOptionProgram_.empty()) {
      error_ = "the copies of the program with start-up options could not be made";
      return;
    }
    const std::string displayName = startXvfb();
    if (displayName.empty()) {
      error_ = "Xvfb did not start";
      return;
    }
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
      error_ = "cannot open the Xvfb display";
      return;
    }
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (!text.starts_with("DISPLAY=") && !text.starts_with("QT_QPA_PLATFORM=") &&
          !text.starts_with("ESPECIFICACOES_DATABASE=") && !text.starts_with("FIREBIRD_LOCK=") &&
          !text.starts_with("XDG_STATE_HOME=") && !text.starts_with("XDG_CONFIG_HOME=") &&
          !text.starts_with("XDG_RUNTIME_DIR=")) {
        environment_.emplace_back(text);
      }
    }
    environment_.push_back("DISPLAY=" + displayName);
    environment_.push_back("ESPECIFICACOES_DATABASE=" + database);
    environment_.push_back("FIREBIRD_LOCK=" + folder_ + "/lock");
    // Whatever the reporter keeps stays in the run's folder.
    environment_.push_back("XDG_STATE_HOME=" + folder_ + "/state");
    environment_.push_back("XDG_CONFIG_HOME=" + folder_ + "/config");
    fs::create_directory(folder_ + "/runtime");
    fs::permissions(folder_ + "/runtime", fs::perms::owner_all);
    environment_.push_back("XDG_RUNTIME_DIR=" + folder_ + "/runtime");
  }

  ~StartupStage() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
    if (xvfbPid_ > 0) {
      kill(xvfbPid_, SIGTERM);
      reap(xvfbPid_, Clock::now() + kEndWait);
    }
    if (!folder_.empty()) {
      std::error_code ignored;
      fs::remove_all(folder_, ignored);
    }
  }

  // Copies the program with its driver beside it, as it is installed, into the folder
  // `name` of the run's folder, and sets `options` (zlog's NAME=VALUE words) in the copy's
  // options; the copy's path, or empty when that failed.
  std::string copyWithOptions(const std::string& name, const std::string& options) {
    const fs::path program(STARTUP_SUBJECT);
    const std::string folder = folder_ + "/" + name;
    std::error_code failed;
    fs::create_directory(folder, failed);
    fs::copy_file(program, folder + "/" + program.filename().string(), failed);
    fs::copy_file(program.parent_path() / "libdbxfb.so", folder + "/libdbxfb.so", failed);
    if (failed) {
      return {};
    }
    const std::string copy = folder + "/" + program.filename().string();
    const std::string command =
        "'" STARTUP_ZLOG "' options set '" + copy + "' " + options + " >/dev/null";
    return std::system(command.c_str()) == 0 ? copy : std::string();
  }

  // Starts Xvfb on a display number it picks itself; its name (":N"), or empty.
  std::string startXvfb() {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
      return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, numberPipe[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      environment.emplace_back(*entry);
    }
    xvfbPid_ = spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x900x24",
                      "-nolisten", "tcp", "-noreset"},
                     environment, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(numberPipe[1]);
    // The number is written once the server accepts clients.
    std::string number;
    pollfd readable{numberPipe[0], POLLIN, 0};
    char c = 0;
    while (xvfbPid_ > 0 && poll(&readable, 1, 30000) == 1 && read(numberPipe[0], &c, 1) == 1 &&
           c != '\n') {
      number += c;
    }
    close(numberPipe[0]);
    return number.empty() ? std::string() : ":" + number;
  }

  // The process that owns `window`, as the window says; -1 when it does not say.
  pid_t windowPid(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &value) == Success &&
        value != nullptr) {
      if (type == XA_CARDINAL && format == 32 && count == 1) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value));
      }
      XFree(value);
    }
    return pid;
  }

  std::string error_;
  std::string folder_;
  std::string freezeWatcherProgram_;
  std::string everyOptionProgram_;
  pid_t xvfbPid_ = -1;
  Display* display_ = nullptr;
  Atom pidAtom_ = None;
  std::vector<std::string> environment_;
};

constexpr int kRounds = 8;
constexpr std::size_t kWithoutReporter = 0;
constexpr std::size_t kWithReporter = 1;
constexpr std::size_t kWithFreezeWatcher = 2;
constexpr std::size_t kWithEveryStartupOption = 3;

// One start of `program` to its shown window, in seconds; 0 when it did not show its window
// or did not end cleanly.
double startSeconds(const std::string& program) {
  StartupStage& stage = StartupStage::instance();
  pid_t pid = -1;
  const double elapsed = stage.startUntilShown(program, pid).count();
  const bool ended = pid > 0 && StartupStage::end(pid);
  return ended && elapsed > 0 ? elapsed : 0;
}

// The four programs started in turn; measured once, at the first benchmark.
const bench::TRounds& startupRounds() {
  static const bench::TRounds rounds = bench::runInterleaved(
      {[] { return startSeconds(STARTUP_REFERENCE); }, [] { return startSeconds(STARTUP_SUBJECT); },
       [] { return startSeconds(StartupStage::instance().freezeWatcherProgram()); },
       [] { return startSeconds(StartupStage::instance().everyOptionProgram()); }},
      kRounds);
  return rounds;
}

void reportStarts(benchmark::State& state, std::size_t which, const std::size_t* reference) {
  if (!StartupStage::instance().error().empty()) {
    state.SkipWithError(StartupStage::instance().error().c_str());
    return;
  }
  bench::reportColumn(state, startupRounds(), which,
                      "a start did not show its window or did not end cleanly", reference);
}

void BM_Startup_WithoutReporter(benchmark::State& state) {
  reportStarts(state, kWithoutReporter, nullptr);
}
void BM_Startup_WithReporter(benchmark::State& state) {
  reportStarts(state, kWithReporter, &kWithoutReporter);
}
void BM_Startup_WithFreezeWatcher(benchmark::State& state) {
  reportStarts(state, kWithFreezeWatcher, &kWithoutReporter);
}
void BM_Startup_WithEveryStartupOption(benchmark::State& state) {
  reportStarts(state, kWithEveryStartupOption, &kWithoutReporter);
}

BENCHMARK(BM_Startup_WithoutReporter)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);
BENCHMARK(BM_Startup_WithReporter)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);
BENCHMARK(BM_Startup_WithFreezeWatcher)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);
BENCHMARK(BM_Startup_WithEveryStartupOption)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);

}  // namespace

BENCHMARK_MAIN();
