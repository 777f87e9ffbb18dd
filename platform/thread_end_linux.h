// Ending the calling thread where its stack can no longer be unwound.
#ifndef PLATFORM_THREAD_END_LINUX_H_
#define PLATFORM_THREAD_END_LINUX_H_

namespace platform {

// Ends the calling thread at once with `exitCode`, or the whole process with `exitCode`
// when the calling thread is the process's main thread. Nothing is unwound and no exit
// handler, thread-local destructor or cancellation handler runs: it is meant for a thread
// whose exception nothing will catch. The other threads of a process that goes on keep
// running, and a join of the ended thread returns. Signal-safe; never returns.
[[noreturn]] void endCallingThreadAtOnce(int exitCode);

}  // namespace platform

#endif  // PLATFORM_THREAD_END_LINUX_H_
