// The library file a dlopen call finds from where it was called: a forwarding definition
// of dlopen calls the real one from the program, whose search path may differ.
#ifndef REPORTER_CAPTURE_CALLER_LIBRARY_SEARCH_LINUX_H_
#define REPORTER_CAPTURE_CALLER_LIBRARY_SEARCH_LINUX_H_

#include <cstdint>
#include <string>

namespace zentralog {

// The path dlopen(`file`) would load when called from the code at `callerAddress` where
// the caller's own search path (DT_RUNPATH, else DT_RPATH, with $ORIGIN) decides it;
// empty when a call from the program finds the same file: a name with a slash, an object
// of that name loaded already, a caller without a search path of its own (the program
// itself included), a file that LD_LIBRARY_PATH finds first, or none on the caller's path.
// Like the loader, the search passes over files it cannot open and ELF files built for
// another class or machine, and stops at any other file of that name, so that a file the
// loader cannot load fails with the loader's own error. LD_LIBRARY_PATH is read as the
// loader reads it (':' or ';' between entries, an empty entry for the current folder), but
// at each call, not at start-up. Only "$ORIGIN" is expanded, and not in LD_LIBRARY_PATH;
// entries with other tokens are passed over. May allocate; opens files and calls dlopen.
std::string libraryPathForCaller(const char* file, std::uintptr_t callerAddress);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_CALLER_LIBRARY_SEARCH_LINUX_H_
