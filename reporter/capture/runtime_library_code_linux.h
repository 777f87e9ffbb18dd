// Where the C++ runtime library's code lies, so that a raise from inside it (the
// library's own std::__throw_* helpers) can be traced to the code that called it.
#ifndef REPORTER_CAPTURE_RUNTIME_LIBRARY_CODE_LINUX_H_
#define REPORTER_CAPTURE_RUNTIME_LIBRARY_CODE_LINUX_H_

#include <cstdint>

namespace zentralog {

// True when `address` lies in an executable segment of the module that defines
// std::terminate. The range is read once, on the first call (that call asks the dynamic
// loader: not from a signal handler).
bool isRuntimeLibraryCode(uintptr_t address);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_RUNTIME_LIBRARY_CODE_LINUX_H_
