// A console program that carries the reporter and calls an entry point of a library it
// opens that turns an exception into a result code; then it raises a new exception from
// the code's text and hands that to the reporter, as a caller of such an interface does.
// The scenario (first argument) names the library: the test fixture, the same with
// CaptureHandledOsExceptions on (off otherwise), or the database driver. Each report and
// at the end their count are printed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dbx/driver/dbx_driver.h"
#include "reporter/capture/result_code_sections.h"
#include "reporter/config/current_options.h"
#include "reporter/config/option_flags.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/zentra_log_events.h"

namespace {

// Calls the entry point, which fills the text; then raises from the text when it failed.
int roundTrip(const std::function<int(std::string&)>& call) {
  std::string text;
  const int code = call(text);
  std::printf("code %d text %s\n", code, text.c_str());
  if (code != 0) {
    try {
      throw std::runtime_error(text);
    } catch (...) {
      std::printf("manager %d\n", ExceptionManager(nullptr, nullptr, nullptr, 1, 0));
    }
  }
  return 0;
}

void* openLibrary(const char* path, int mode) {
  void* library = dlopen(path, mode);
  if (library == nullptr) {
    std::printf("not loaded: %s\n", dlerror());
  }
  return library;
}

int callFixture() {
  zentralog::registerResultCodeSection("zl_fixture_boundary");
  void* library = openLibrary(LOADED_LIBRARY_FIXTURE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (library == nullptr) {
    return 1;
  }
  const auto returnCode =
      reinterpret_cast<int (*)(char*, size_t)>(dlsym(library, "zlFixtureReturnCode"));
  return roundTrip([returnCode](std::string& text) {
    char buffer[256] = {};
    const int code = returnCode(buffer, sizeof buffer);
    text = buffer;
    return code;
  });
}

int callDriver() {
  zentralog::registerResultCodeSection(DBX_DRIVER_BOUNDARY_SECTION);
  void* library = openLibrary(DBX_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return 1;
  }
  const auto getDriver =
      reinterpret_cast<DbxGetDriverFunction>(dlsym(library, DBX_FIREBIRD_ENTRY_POINT));
  const DbxDriverApi* api = getDriver(DBX_DRIVER_API_VERSION);
  return roundTrip([api](std::string& text) {
    DbxConnection* connection = nullptr;
    DbxError error{};
    const int code =
        api->connect("libfbclient.so.2", "DriverName=Interbase\nSQLDialect=9", &connection, &error);
    text = error.message;
    return code;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  static int reports = 0;
  zentralog::ZentraLogGlobalHandlers().OnExceptionNotify = [](auto& record, bool&) {
    ++reports;
    std::printf("reported %s\n", record.exception.message().c_str());
  };
  std::atexit([] { std::printf("reports %d\n", reports); });
  // CaptureHandledOsExceptions is on by default; only the scenario named for it keeps it.
  zentralog::TZentraModuleOptionsEx& options = zentralog::CurrentZentraLogOptions();
  constexpr auto kCaptureHandled =
      1U << static_cast<unsigned>(zentralog::HandlingFlag::kCaptureHandledOsExceptions);
  options.SetHandlingFlags(scenario == "fixture-capture-handled"
                               ? options.HandlingFlags() | kCaptureHandled
                               : options.HandlingFlags() & ~kCaptureHandled);
  if (scenario == "fixture" || scenario == "fixture-capture-handled") {
    return callFixture();
  }
  if (scenario == "driver") {
    return callDriver();
  }
  std::fprintf(stderr, "unknown scenario\n");
  return 2;
}
