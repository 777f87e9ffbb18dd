// Reading the processes from /proc.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "reporter/debuginfo/module_description.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/report/report_formatters.h"
#include "reporter/report/system_text_parsers.h"
#include "reporter/report/zentra_processes_list.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

// The descriptions of the executable files met so far in one enumeration: many processes
// run the same program, whose file is then read once.
using DescriptionsByFile = std::unordered_map<std::string, std::optional<ModuleDescription>>;

const std::optional<ModuleDescription>& descriptionOf(const std::string& fileName,
                                                      DescriptionsByFile& known) {
  const auto [at, added] = known.try_emplace(fileName);
  if (added) {
    at->second = moduleDescriptionOfFile(fileName);
  }
  return at->second;
}

bool describeProcess(std::uint32_t id, TZentraProcessInfo& process, DescriptionsByFile& known) {
  const std::filesystem::path folder = "/proc/" + std::to_string(id);
  const std::optional<ProcessStat> stat =
      parseProcessStat(readWholeFile(folder / "stat").value_or(""));
  if (!stat) {
    return false;
  }
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink(folder / "exe", error);
  process.id = id;
  process.fileName = error ? stat->name : executable.string();
  if (process.fileName.empty()) {
    return false;
  }
  // Our own programs carry their description and version in a note, read when the full
  // path is known (a bare command name names no file here); for other programs a version is
  // only known from a name that carries one ("prog-2.1").
  if (const std::optional<ModuleDescription> described =
          error ? std::nullopt : descriptionOf(process.fileName, known)) {
    process.description = described->description;
    process.version = described->version;
  } else if (fileNameOf(process.fileName).find('.') != std::string_view::npos) {
    process.version = versionFromFileName(process.fileName);
  }
  process.memory = stat->residentPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  process.priorityClass = priorityClassOfNice(stat->nice, stat->realTime);
  process.threads = stat->threads;
  return true;
}

}  // namespace

void TZentraProcessesList::EnumerateProcesses() {
  std::vector<TZentraProcessInfo> found;
  DescriptionsByFile known;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::uint32_t id = 0;
    const auto [last, failure] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (failure != std::errc() || last != name.data() + name.size()) {
      continue;
    }
    TZentraProcessInfo process;
    if (describeProcess(id, process, known)) {
      found.push_back(std::move(process));
    }
  }
  std::ranges::sort(found, {}, &TZentraProcessInfo::id);
  processes_ = std::move(found);
}

}  // namespace zentralog
