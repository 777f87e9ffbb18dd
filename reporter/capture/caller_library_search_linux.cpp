#include "reporter/capture/caller_library_search_linux.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "reporter/support/eintr_retry_posix.h"

namespace zentralog {

namespace {

struct SearchPaths {
  const char* runPath = nullptr;
  const char* rPath = nullptr;
};

SearchPaths searchPathsOf(const link_map& map) {
  SearchPaths paths;
  const char* strings = nullptr;
  ElfW(Addr) runPath = 0;
  ElfW(Addr) rPath = 0;
  bool hasRunPath = false;
  bool hasRPath = false;
  for (const ElfW(Dyn)* entry = map.l_ld; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_STRTAB:
        // The loader has relocated this pointer in place.
        strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
        break;
      case DT_RUNPATH:
        runPath = entry->d_un.d_val;
        hasRunPath = true;
        break;
      case DT_RPATH:
        rPath = entry->d_un.d_val;
        hasRPath = true;
        break;
      default:
        break;
    }
  }
  if (strings != nullptr) {
    paths.runPath = hasRunPath ? strings + runPath : nullptr;
    paths.rPath = hasRPath ? strings + rPath : nullptr;
  }
  return paths;
}

enum class CandidateKind { kMissing, kOtherBuild, kTaken };

// What the loader makes of `path` when its search reaches it: it goes on past a file it
// cannot open and past an ELF file built for another class or machine; any other file
// ends the search, loaded or failing with the loader's own error.
CandidateKind candidateKind(const std::string& path) {
  const int file = retryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (file < 0) {
    return CandidateKind::kMissing;
  }
  ElfW(Ehdr) header;
  const ssize_t size = retryOnInterrupt([&] { return read(file, &header, sizeof header); });
  close(file);
  // A shorter file or one without the magic fails the load.
  if (size != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return CandidateKind::kTaken;
  }
  if (header.e_ident[EI_CLASS] != ELFCLASS64) {
    return CandidateKind::kOtherBuild;
  }
  return header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_version == EV_CURRENT &&
                 header.e_machine != EM_X86_64
             ? CandidateKind::kOtherBuild
             : CandidateKind::kTaken;
}

// The first folder of `path`, a list split at any of `separators`, whose `file` the loader
// takes, the result being that file's path. "$ORIGIN" stands for `origin` (entries with it
// are passed over when `origin` is empty); an empty entry is the current folder, as it is
// for the loader.
std::string findOnPath(std::string_view path, std::string_view separators, std::string_view origin,
                       const char* file) {
  if (path.empty()) {
    return {};
  }
  for (size_t begin = 0; begin != std::string_view::npos;) {
    const size_t end = path.find_first_of(separators, begin);
    std::string folder(path.substr(begin, end == std::string_view::npos ? end : end - begin));
    begin = end == std::string_view::npos ? end : end + 1;
    for (const std::string_view token : {"${ORIGIN}", "$ORIGIN"}) {
      for (size_t at = folder.find(token); !origin.empty() && at != std::string::npos;
           at = folder.find(token)) {
        folder.replace(at, token.size(), origin);
      }
    }
    if (folder.find('$') != std::string::npos) {
      continue;
    }
    std::string candidate = (folder.empty() ? "." : folder) + "/" + file;
    if (candidateKind(candidate) == CandidateKind::kTaken) {
      return candidate;
    }
  }
  return {};
}

bool isLoadedAlready(const char* file) {
  void* handle = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    dlerror();
    return false;
  }
  dlclose(handle);
  return true;
}

}  // namespace

std::string libraryPathForCaller(const char* file, std::uintptr_t callerAddress) {
  if (file == nullptr || std::strchr(file, '/') != nullptr) {
    return {};
  }
  Dl_info info;
  link_map* caller = nullptr;
  if (dladdr1(reinterpret_cast<void*>(callerAddress), &info, reinterpret_cast<void**>(&caller),
              RTLD_DL_LINKMAP) == 0 ||
      caller == nullptr || caller->l_name == nullptr || caller->l_name[0] == '\0') {
    return {};
  }
  const SearchPaths paths = searchPathsOf(*caller);
  const char* own = paths.runPath != nullptr ? paths.runPath : paths.rPath;
  if (own == nullptr || isLoadedAlready(file)) {
    return {};
  }
  // LD_LIBRARY_PATH comes before a run path, and the program's search reads it too.
  const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
  if (paths.runPath != nullptr && libraryPath != nullptr &&
      !findOnPath(libraryPath, ":;", {}, file).empty()) {
    return {};
  }
  const std::string_view name = caller->l_name;
  const size_t slash = name.find_last_of('/');
  return findOnPath(own, ":", slash == std::string_view::npos ? "." : name.substr(0, slash), file);
}

}  // namespace zentralog
