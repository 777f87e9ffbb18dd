// A Qt Widgets program carrying the reporter with freeze detection on (one second): once its
// window is shown, its GUI thread blocks for as long as the first argument says (in ms), or
// until the file named by ZL_PROBE_RELEASE_FILE exists when that is set, then the program
// ends. A second argument "off" switches freeze detection off through the
// options before the window is shown; "off-on" switches it off and on again; "slow-exit"
// keeps the main thread busy for two seconds after the event loop has ended, as a program
// closing a slow database does.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "reporter/config/current_options.h"
#include "reporter/config/zentra_module_options_ex.h"

namespace {

[[gnu::noinline]] void blockGuiThread(std::chrono::milliseconds duration) {
  const char* releaseFile = std::getenv("ZL_PROBE_RELEASE_FILE");
  if (releaseFile == nullptr) {
    std::this_thread::sleep_for(duration);
  } else {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (!std::filesystem::exists(releaseFile) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  asm volatile("" ::: "memory");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: freeze_probe MILLISECONDS [off|off-on|slow-exit]\n");
    return 2;
  }
  const std::chrono::milliseconds blocked{std::stoi(argv[1])};
  const std::string_view switches = argc > 2 ? argv[2] : "";
  if (switches == "off" || switches == "off-on") {
    zentralog::CurrentZentraLogOptions().SetFreezeDetection(false);
  }
  if (switches == "off-on") {
    zentralog::CurrentZentraLogOptions().SetFreezeDetection(true);
  }
  QWidget window;
  window.resize(200, 100);
  window.show();
  // The watcher needs a few answers from the running loop before it starts counting.
  QTimer::singleShot(500, [blocked] {
    blockGuiThread(blocked);
    std::printf("unblocked\n");
    std::fflush(stdout);
    QTimer::singleShot(300, &QCoreApplication::quit);
  });
  const int result = QApplication::exec();
  if (switches == "slow-exit") {
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  return result;
}
