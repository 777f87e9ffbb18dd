#include "reporter/pipeline/reporter_startup_facts.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/readable_memory.h"
#include "platform/thread_identity_linux.h"
#include "reporter/capture/class_chain.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

ReporterStartupFacts& facts() {
  static ReporterStartupFacts value;
  return value;
}

std::vector<std::string> commandLine() {
  const std::string text = readWholeFile("/proc/self/cmdline").value_or("");
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    arguments.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return arguments;
}

bool hasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The application object of the window framework, when the program links it and has made
// one, is a GUI application object when its class chain holds "QGuiApplication". Found
// through the framework's exported instance pointer, so the reporter does not link it.
bool hasGuiApplicationObject() {
  void* const* instance =
      static_cast<void* const*>(dlsym(RTLD_DEFAULT, "_ZN16QCoreApplication4selfE"));
  if (instance == nullptr || *instance == nullptr) {
    return false;
  }
  const auto* vtable = *static_cast<const std::type_info* const* const*>(*instance);
  const std::type_info* type = nullptr;
  if (!platform::readMemory(vtable - 1, &type, sizeof(type)) || type == nullptr) {
    return false;
  }
  return classChainHasName(*type, "QGuiApplication");
}

}  // namespace

void recordStartupFacts() {
  ReporterStartupFacts& value = facts();
  value.startTime = std::chrono::system_clock::now();
  value.mainThreadId = platform::currentThreadId();
  char folder[4096];
  if (getcwd(folder, sizeof(folder)) != nullptr) {
    value.startupFolder = folder;
  }
  value.arguments = commandLine();
}

const ReporterStartupFacts& startupFacts() {
  return facts();
}

bool isConsoleProgram() {
  return !hasDisplay() || !hasGuiApplicationObject();
}

}  // namespace zentralog
