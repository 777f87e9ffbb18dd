// The handle of a loaded object, from the loader's description of it.
#ifndef PLATFORM_MODULE_HANDLE_LINUX_H_
#define PLATFORM_MODULE_HANDLE_LINUX_H_

#include <link.h>

#include <cstdint>

namespace platform {

// Its load bias plus the page-aligned address of its lowest load segment, as LoadedModule
// gives it; 0 for an object without load segments.
std::uintptr_t moduleHandleOf(const dl_phdr_info& info);

}  // namespace platform

#endif  // PLATFORM_MODULE_HANDLE_LINUX_H_
