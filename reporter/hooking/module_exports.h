// Finding the exports of other modules of the process that carry a reporter of their own.
#ifndef REPORTER_HOOKING_MODULE_EXPORTS_H_
#define REPORTER_HOOKING_MODULE_EXPORTS_H_

#include <cstdint>

namespace zentralog {

// The main program's export `name` when this code runs in another module; null when it
// runs in the main program itself or the program has no such export.
void* mainProgramExport(const char* name);

// The export `name` of the module that holds `address` when that module is not this one and
// carries a reporter of its own (it exports `ExceptionManager`); else null.
void* reporterModuleExport(std::uintptr_t address, const char* name);

}  // namespace zentralog

#endif  // REPORTER_HOOKING_MODULE_EXPORTS_H_
