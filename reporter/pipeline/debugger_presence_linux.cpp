// Whether a debugger watches the process: a tracer is attached.
#include <string>

#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

bool isDebuggerAttached() {
  const std::string status = readWholeFile("/proc/self/status").value_or("");
  const std::size_t at = status.find("TracerPid:");
  if (at == std::string::npos) {
    return false;
  }
  const std::size_t digits = status.find_first_not_of(" \t", at + 10);
  return digits != std::string::npos && status[digits] != '0';
}

}  // namespace zentralog
