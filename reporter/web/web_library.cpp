/*
 * Loads libcurl with dlopen once per process and hands out its table of entry points. One static
 * binding, guarded by its mutex, holds the file name and the bound table. BindWinINet fills the
 * table on demand, and the test hook swaps the name and drops the table.
 */
#include "reporter/web/web_library.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

#include "platform/library_symbol.h"

namespace zentralog {

namespace {

struct TBinding {
  std::mutex mutex;
  std::string fileName = kWebLibraryName;
  std::optional<TWebLibrary> library;
};

TBinding& binding() {
  static TBinding instance;
  return instance;
}

std::optional<TWebLibrary> load(const std::string& fileName) {
  // RTLD_NOW resolves every symbol at load time rather than on first call.
  void* module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    return std::nullopt;
  TWebLibrary library{};
  const bool complete =
      platform::bindLibraryFunction(module, "curl_easy_init", library.easyInit) &&
      platform::bindLibraryFunction(module, "curl_easy_setopt", library.easySetopt) &&
      platform::bindLibraryFunction(module, "curl_easy_perform", library.easyPerform) &&
      platform::bindLibraryFunction(module, "curl_easy_cleanup", library.easyCleanup) &&
      platform::bindLibraryFunction(module, "curl_easy_getinfo", library.easyGetinfo) &&
      platform::bindLibraryFunction(module, "curl_easy_reset", library.easyReset) &&
      platform::bindLibraryFunction(module, "curl_easy_strerror", library.easyStrerror) &&
      platform::bindLibraryFunction(module, "curl_slist_append", library.slistAppend) &&
      platform::bindLibraryFunction(module, "curl_slist_free_all", library.slistFreeAll);
  // All nine entry points are required; a partial binding closes the module again.
  if (!complete) {
    dlclose(module);
    return std::nullopt;
  }
  return library;
}

}  // namespace

const TWebLibrary* BindWinINet() {
  TBinding& state = binding();
  const std::lock_guard lock(state.mutex);
  // A failed load leaves the table empty, so the next call tries again, while a successful one is
  // reused.
  if (!state.library)
    state.library = load(state.fileName);
  return state.library ? &*state.library : nullptr;
}

void setWebLibraryNameForTesting(std::string fileName) {
  TBinding& state = binding();
  const std::lock_guard lock(state.mutex);
  state.fileName = fileName.empty() ? kWebLibraryName : std::move(fileName);
  state.library.reset();
}

}  // namespace zentralog
