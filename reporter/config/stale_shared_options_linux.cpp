#include "reporter/config/shared_options.h"

#include <dirent.h>
#include <signal.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace zentralog {

namespace {

constexpr const char* kSharedMemoryFolder = "/dev/shm";
constexpr std::string_view kSuffix = "MODULE";
constexpr std::size_t kNameLength = 8 + 16 + kSuffix.size();

bool isUpperHex(std::string_view text) {
  return text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// The process id in a shared-copy name, or nothing for another kind of name.
std::optional<pid_t> ownerOf(std::string_view name) {
  if (name.size() != kNameLength || !name.ends_with(kSuffix) ||
      !isUpperHex(name.substr(0, 8 + 16))) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::strtoul(std::string(name.substr(0, 8)).c_str(), nullptr, 16));
}

}  // namespace

void removeStaleSharedOptions() {
  DIR* folder = opendir(kSharedMemoryFolder);
  if (folder == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    const auto owner = ownerOf(entry->d_name);
    // A process that ended without removing its copies (a crash, or a restart that ends
    // with _exit) left them behind; nothing else would ever remove them.
    if (owner && *owner > 0 && kill(*owner, 0) != 0 && errno == ESRCH) {
      shm_unlink(("/" + std::string(entry->d_name)).c_str());
    }
  }
  closedir(folder);
}

}  // namespace zentralog
