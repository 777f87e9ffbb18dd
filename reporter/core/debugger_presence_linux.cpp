// Whether a debugger watches the process: a tracer is attached.
#include <fstream>
#include <iterator>
#include <string>

#include "reporter/core/pipeline_failures.h"

namespace zentralog {

bool isDebuggerAttached() {
  std::ifstream in("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = status.find("TracerPid:");
  if (at == std::string::npos) {
    return false;
  }
  const std::size_t digits = status.find_first_not_of(" \t", at + 10);
  return digits != std::string::npos && status[digits] != '0';
}

}  // namespace zentralog
