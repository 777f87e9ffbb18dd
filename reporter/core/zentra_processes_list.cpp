/*
 * Stores a list of process records, sorted by ascending id on each assign.
 */
#include "reporter/core/zentra_processes_list.h"

#include <algorithm>
#include <utility>

namespace zentralog {

void TZentraProcessesList::assign(std::vector<TZentraProcessInfo> processes) {
  processes_ = std::move(processes);
  std::ranges::sort(processes_, {}, &TZentraProcessInfo::id);
}

}  // namespace zentralog
