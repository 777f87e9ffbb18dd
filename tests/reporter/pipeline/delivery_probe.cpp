// A Qt Widgets program that carries the reporter set up to send its reports by SMTP, and
// meets errors in its GUI thread as the scenario named by its first argument says. It prints
// what it saw: when the delivery's events ran, the reporter's last warning, "went on" after
// each error. The test reads its output, its exit code and what the mail server received.
//
// Environment: ZL_PROBE_SMTP_PORT (the mail server's port), ZL_PROBE_ZIP_PASSWORD (the
// archive's password), ZL_PROBE_EXTRA_FILE (a file the attached-files event adds),
// ZL_PROBE_KEEP_FAILED (set: a failed archive is kept in the log folder), ZL_PROBE_WEB_PORT
// (set: the report is uploaded by HTTP to that port of 127.0.0.1 instead of being mailed),
// ZL_PROBE_SHOW_PROGRESS (set: the send-progress dialog is shown).
//
// Scenarios: "once" (one error, delivered at once), "thread" (one error delivered on its
// own thread while the program goes on), "thread-terminate" (the same with an error filter
// whose action ends the program), "thread-burst" (two errors with SendInThread and a rule
// that ends the program at the second), "internal-failure" (the reporter's own failure in a
// step of its own, which under a debugger offers its crash text to the reporter's support).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/pipeline/zentra_log_events.h"

namespace {

using zentralog::CurrentZentraLogOptions;
using zentralog::flagSet;
using zentralog::SendFlag;

class EProbeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[gnu::noinline]] void raiseProbeFailure(const char* message) {
  throw EProbeFailure(message);
}

void reportProbeFailure(const char* message) {
  try {
    raiseProbeFailure(message);
  } catch (...) {
    ExceptionManager(nullptr, nullptr, nullptr, 0, 0);
  }
}

const char* environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Set once the program has gone on after an error.
std::atomic<bool> g_wentOn{false};

// The options that every scenario shares, from the environment.
void setUpDelivery(bool inThread) {
  zentralog::TZentraModuleOptionsEx& options = CurrentZentraLogOptions();
  options.SetSmtpPort(static_cast<std::uint16_t>(std::atoi(environmentText("ZL_PROBE_SMTP_PORT"))));
  options.SetZipPassword(environmentText("ZL_PROBE_ZIP_PASSWORD"));
  std::uint16_t sendFlags =
      flagSet<std::uint16_t>(SendFlag::kAttachXmlLog, SendFlag::kAttachScreenshot);
  if (inThread) {
    sendFlags |= flagSet<std::uint16_t>(SendFlag::kSendInThread);
  }
  if (*environmentText("ZL_PROBE_SHOW_PROGRESS") != '\0') {
    sendFlags |= flagSet<std::uint16_t>(SendFlag::kShowSendDialog);
  }
  options.SetSendFlags(sendFlags);
  if (*environmentText("ZL_PROBE_WEB_PORT") != '\0') {
    options.SetMailSendMode(0);
    options.SetWebSendMode(1);
    options.SetWebUrl("http://127.0.0.1/reports/upload");
    options.SetWebPort(static_cast<std::uint16_t>(std::atoi(environmentText("ZL_PROBE_WEB_PORT"))));
  }
  if (*environmentText("ZL_PROBE_KEEP_FAILED") != '\0') {
    options.SetHandlingFlags(options.HandlingFlags() |
                             flagSet<std::uint16_t>(zentralog::HandlingFlag::kKeepFailedReports));
  }
  zentralog::TZentraLogEventHandlers& handlers = zentralog::ZentraLogGlobalHandlers();
  handlers.OnAttachedFilesRequest = [](auto&, std::vector<std::string>& files) {
    if (*environmentText("ZL_PROBE_EXTRA_FILE") != '\0') {
      files.emplace_back(environmentText("ZL_PROBE_EXTRA_FILE"));
    }
  };
  handlers.OnCustomWebFieldsRequest = [](auto&, std::vector<std::string>& fields) {
    fields.emplace_back("batch=42");
  };
  // Before the e-mail stage: says whether the program had gone on by then, waiting a while
  // for it when the delivery runs on its own thread.
  handlers.OnExceptionActionNotify = [inThread](auto&, std::uint8_t action, bool&) {
    if (action != 4) {
      return;
    }
    for (int i = 0; inThread && i < 3000 && !g_wentOn.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("mail stage starts, program went on: %s\n", g_wentOn.load() ? "yes" : "no");
    std::fflush(stdout);
  };
}

void addTerminatingFilter() {
  zentralog::TZentraExceptionFilter filter;
  filter.FilterActive = true;
  filter.FilterAction = 1;
  filter.FilterClassName = "EProbeFailure";
  filter.FilterHandler = 2;
  CurrentZentraLogOptions().Filters().Add(filter);
}

// Reports one error and tells what followed.
void reportAndGoOn(const char* message) {
  reportProbeFailure(message);
  const zentralog::TLastWarning warning = zentralog::lastWarning();
  std::printf("last warning %d %s\n", static_cast<int>(warning.code), warning.message.c_str());
  std::printf("went on\n");
  std::fflush(stdout);
  g_wentOn.store(true);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  const bool inThread = scenario.starts_with("thread");
  setUpDelivery(inThread);
  if (scenario == "thread-terminate") {
    addTerminatingFilter();
  } else if (scenario == "thread-burst") {
    CurrentZentraLogOptions().SetBurstAction(1);
    CurrentZentraLogOptions().SetBurstCount(2);
    CurrentZentraLogOptions().SetBurstMinutes(1);
  } else if (scenario == "internal-failure") {
    try {
      throw std::runtime_error("probe step failed");
    } catch (...) {
      zentralog::ReportInternalFailure("Probe step");
    }
    std::printf("went on\n");
    return 0;
  } else if (scenario != "once" && scenario != "thread") {
    std::fprintf(stderr,
                 "usage: delivery_probe once|thread|thread-terminate|thread-burst|"
                 "internal-failure\n");
    return 2;
  }
  QLabel window(QStringLiteral("Delivery probe"));
  window.setWindowTitle(QStringLiteral("Delivery probe"));
  window.setMinimumSize(320, 200);
  window.move(0, 0);
  window.show();
  QTimer::singleShot(300, &window, [&] {
    reportAndGoOn("Probe failure to be mailed.");
    if (scenario == "thread-burst") {
      // The second error waits for the first delivery, which holds the handling lock.
      reportAndGoOn("Probe failure to be mailed again.");
    }
    // The program ends at once: its exit waits for a delivery on its own thread, which ends
    // the program itself when an action is pending.
    std::printf("ending\n");
    std::fflush(stdout);
    QApplication::quit();
  });
  const int status = QApplication::exec();
  std::printf("leaving main\n");
  std::fflush(stdout);
  return status;
}
