// The web library bound at run time: libcurl, loaded by name with every entry point the
// uploads and the tracker connections use. Bound on first need and kept for the process.
#ifndef REPORTER_WEB_WEB_LIBRARY_H_
#define REPORTER_WEB_WEB_LIBRARY_H_

#include <cstddef>
#include <string>

namespace zentralog {

// The file name the library is loaded by.
inline constexpr const char* kWebLibraryName = "libcurl.so.4";

struct TCurlSlist;

// The bound entry points. Options and information codes are libcurl's stable numbers.
struct TWebLibrary {
  void* (*easyInit)();
  int (*easySetopt)(void* handle, int option, ...);
  int (*easyPerform)(void* handle);
  void (*easyCleanup)(void* handle);
  int (*easyGetinfo)(void* handle, int info, ...);
  void (*easyReset)(void* handle);
  const char* (*easyStrerror)(int code);
  TCurlSlist* (*slistAppend)(TCurlSlist* list, const char* text);
  void (*slistFreeAll)(TCurlSlist* list);
};

// The bound library, binding it on first call; nullptr when the library or one of its entry
// points is missing (a library with missing entry points is unloaded again).
const TWebLibrary* BindWinINet();

// Makes the next binding load `fileName` instead (the bound library is kept loaded); an
// empty name restores the default.
void setWebLibraryNameForTesting(std::string fileName);

}  // namespace zentralog

#endif  // REPORTER_WEB_WEB_LIBRARY_H_
