// The running processes of the computer, as the bug report lists them.
#ifndef REPORTER_REPORT_ZENTRA_PROCESSES_LIST_H_
#define REPORTER_REPORT_ZENTRA_PROCESSES_LIST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zentralog {

struct TZentraProcessInfo {
  std::uint32_t id = 0;
  std::string fileName;  // full path when it can be read, else the command name
  std::string description;
  std::string version;
  std::uint64_t memory = 0;  // resident bytes; 0 when unknown
  std::uint32_t priorityClass = 0;
  std::uint32_t threads = 0;  // 0 when unknown
};

// The processes sorted by id; owns its records.
class TZentraProcessesList final {
 public:
  // Refills the list from the system; processes that vanish meanwhile or have no name are
  // left out. Never throws.
  void EnumerateProcesses();

  const std::vector<TZentraProcessInfo>& processes() const { return processes_; }

 private:
  std::vector<TZentraProcessInfo> processes_;
};

}  // namespace zentralog

#endif  // REPORTER_REPORT_ZENTRA_PROCESSES_LIST_H_
