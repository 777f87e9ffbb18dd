// The module (program or shared library) that this code is linked into.
#ifndef REPORTER_CONFIG_OWN_MODULE_H_
#define REPORTER_CONFIG_OWN_MODULE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zentralog {

// The file name of the module this code runs in; empty when it cannot be found.
std::string currentModuleFileName();

// Its load address.
std::uintptr_t currentModuleLoadAddress();

// Whether `fileName` names the module this code runs in (the same file, links followed).
bool namesCurrentModule(std::string_view fileName);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_OWN_MODULE_H_
