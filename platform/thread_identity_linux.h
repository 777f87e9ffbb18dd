// Kernel thread ids of the process.
#ifndef PLATFORM_THREAD_IDENTITY_LINUX_H_
#define PLATFORM_THREAD_IDENTITY_LINUX_H_

#include <cstdint>

namespace platform {

// The calling thread's kernel id, asked once per thread. Signal-safe.
int32_t currentThreadId();

// False when no thread with `threadId` exists in this process any more.
bool isThreadAlive(int32_t threadId);

}  // namespace platform

#endif  // PLATFORM_THREAD_IDENTITY_LINUX_H_
