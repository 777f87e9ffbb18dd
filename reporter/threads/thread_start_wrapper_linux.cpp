/*
 * Wraps thread creation so that each thread started while capture is active is registered in the
 * thread registry for as long as its body runs. interceptThreadCreation packs the real routine,
 * its argument, the creator's id, a copy of the creator's stack and any thread-class data into a
 * heap StartBlock, and starts zlThreadStartWrapper on that block instead. The new thread takes
 * ownership of the block, registers itself, frees the block and runs the real routine guarded. A
 * thread-local flag, set by ScopedReporterThreadCreation, lets the reporter start its own threads
 * without any of this.
 */
#include "reporter/threads/thread_start_wrapper.h"

#include <cstring>
#include <memory>
#include <utility>

#include "platform/thread_identity_linux.h"
#include "reporter/capture/alternate_signal_stack_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/thread_body_guard.h"
#include "reporter/threads/thread_class_hook_linux.h"
#include "reporter/threads/thread_registry.h"

namespace zentralog {

namespace {

// Per thread, so one thread's reporter-thread scope does not change what other threads create at
// the same time.
thread_local bool t_creatingReporterThread = false;

// What the creating thread hands to the new one.
struct StartBlock {
  void* (*routine)(void*);
  void* argument;
  int32_t creatorThreadId;
  // Shared ownership lets the registry entry keep the copy after the block is freed;
  // registerThread moves it into the entry.
  std::shared_ptr<const std::byte[]> creatorStack;
  size_t creatorStackSize;
  ThreadClassStart threadClass;
};

// Copies the calling thread's stack from the caller's frame to the top.
std::shared_ptr<const std::byte[]> copyCallerStack(uintptr_t from, size_t& size) {
  // Bounds are recorded first so that stackTop belongs to the calling thread. With no known top,
  // or a frame at or above it, nothing is copied and size stays 0. Example: from 0x7ffc1000 with
  // top 0x7ffc3000 copies 0x2000 bytes.
  recordCurrentStackBounds();
  const uintptr_t top = currentCaptureThreadState().stackTop;
  size = 0;
  if (top == 0 || from >= top) {
    return nullptr;
  }
  size = top - from;
  std::shared_ptr<std::byte[]> copy(new std::byte[size]);
  std::memcpy(copy.get(), reinterpret_cast<const void*>(from), size);
  return copy;
}

// Moves the stack copy and the class name out of `block`, so the block no longer holds them
// afterwards; the entry's stack bounds are those of the calling thread.
void registerThread(StartBlock& block) {
  recordCurrentStackBounds();
  const CaptureThreadState& state = currentCaptureThreadState();
  TZentraThreadEntry entry;
  entry.threadId = platform::currentThreadId();
  entry.handle = static_cast<uint64_t>(pthread_self());
  entry.creatorThreadId = block.creatorThreadId;
  entry.stackLow = state.stackLow;
  entry.stackTop = state.stackTop;
  entry.startRoutine = block.routine;
  entry.startParameter = block.argument;
  entry.creatorStackCopy = std::move(block.creatorStack);
  entry.creatorStackCopySize = block.creatorStackSize;
  entry.threadObject = block.threadClass.threadObject;
  entry.threadClassName = std::move(block.threadClass.className);
  entry.previousBody = block.threadClass.previousBody;
  threadRegistry().add(std::move(entry));
}

// Removes the thread's entry when the body ends, by return or by forced unwind.
class ScopedThreadRegistration final {
 public:
  explicit ScopedThreadRegistration(StartBlock& block) { registerThread(block); }
  // A destructor runs both on normal return and during the unwind of a forced exit, so the entry
  // is removed in either case.
  ~ScopedThreadRegistration() { threadRegistry().remove(platform::currentThreadId()); }
  ScopedThreadRegistration(const ScopedThreadRegistration&) = delete;
  ScopedThreadRegistration& operator=(const ScopedThreadRegistration&) = delete;
};

}  // namespace

int interceptThreadCreation(ThreadCreateFunction create, uintptr_t caller, pthread_t* thread,
                            const pthread_attr_t* attributes, void* (*routine)(void*),
                            void* argument) {
  // Reporter threads, and any thread created while capture is inactive, start exactly as asked: no
  // wrapper and no registry entry.
  if (!isCaptureActive() || t_creatingReporterThread) {
    return create(thread, attributes, routine, argument);
  }
  auto block = std::make_unique<StartBlock>();
  block->routine = routine;
  block->argument = argument;
  block->creatorThreadId = platform::currentThreadId();
  // This function's own frame address is the lowest byte copied, so the copy spans this frame and
  // every caller frame up to the stack top.
  block->creatorStack = copyCallerStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)),
                                        block->creatorStackSize);
  takeThreadClassStart(caller, argument, block->threadClass);
  // On success the new thread owns the block and zlThreadStartWrapper frees it; on failure the
  // unique_ptr still owns it and frees it on return.
  const int result = create(thread, attributes, zlThreadStartWrapper, block.get());
  if (result == 0) {
    block.release();
  }
  return result;
}

void noteThreadExit() {
  // The registry is touched only while capture is active.
  if (isCaptureActive()) {
    threadRegistry().remove(platform::currentThreadId());
  }
}

void registerCurrentThread() {
  // No routine, argument, creator (id 0) or stack copy: only the thread's own identity and stack
  // bounds are recorded.
  StartBlock block{nullptr, nullptr, 0, nullptr, 0, {}};
  registerThread(block);
}

// Keeping the previous value makes nested scopes work: only the outermost destructor clears the
// flag.
ScopedReporterThreadCreation::ScopedReporterThreadCreation()
    : previous_(std::exchange(t_creatingReporterThread, true)) {}

ScopedReporterThreadCreation::~ScopedReporterThreadCreation() {
  t_creatingReporterThread = previous_;
}

}  // namespace zentralog

// Declared first, the signal stack is set up before registration and torn down after the entry is
// removed. The routine and argument are copied out so the block is freed before the body runs,
// which may last as long as the thread.
extern "C" void* zlThreadStartWrapper(void* startBlock) {
  std::unique_ptr<zentralog::StartBlock> block(static_cast<zentralog::StartBlock*>(startBlock));
  zentralog::ScopedAlternateSignalStack signalStack;
  zentralog::ScopedThreadRegistration registration(*block);
  void* (*const routine)(void*) = block->routine;
  void* const argument = block->argument;
  block.reset();
  return zlGuardedThreadBody(routine, argument);
}
