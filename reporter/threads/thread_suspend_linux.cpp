/*
 * Stops other threads of the process by sending each one a queued real-time signal; its handler
 * saves the register context, then parks on a futex until told to go on. A fixed table of slots,
 * one per target index, is the state shared by the suspender and the handlers. A slot moves from
 * kIdle to kRequested (suspender), kStopped (handler), kReleased (suspender), kResumed (handler)
 * and back to kIdle (suspender), or from kRequested to kAbandoned when the wait times out. Each
 * request carries a generation number, so a signal from a finished suspension is recognised and
 * ignored, and one mutex serialises suspensions across the process.
 */
#include "reporter/threads/thread_suspend_linux.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/saved_context_linux.h"
#include "platform/thread_identity_linux.h"

namespace zentralog {

namespace {

enum SlotState : uint32_t {
  kIdle,
  kRequested,
  kStopped,
  kReleased,
  kResumed,
  kAbandoned,
};

// One target of the current request. The handler of the target writes `context` before
// it moves `state` to kStopped; the suspender reads it after seeing kStopped.
struct Slot {
  // 0 while the slot is free; the handler compares it with its own id, so a signal reaching
  // another thread does nothing.
  std::atomic<int32_t> threadId{0};
  std::atomic<uint32_t> state{kIdle};
  platform::SavedContext context;
};

// The request value carries the generation above the slot index.
constexpr unsigned kIndexBits = 16;
// Example: generation 3 for slot 5 gives the request value (3 << 16) | 5 = 196613.
static_assert(ScopedThreadSuspension::kMaxThreads < (1u << kIndexBits));

Slot g_slots[ScopedThreadSuspension::kMaxThreads];
// Generation of the suspension in progress, 0 when there is none; handlers read it without taking
// the mutex.
std::atomic<uint64_t> g_activeGeneration{0};
// Changed only under g_suspensionMutex, so each suspension gets a fresh generation, starting at 1.
uint64_t g_lastGeneration = 0;
std::mutex g_suspensionMutex;

int suspendSignal() {
  return SIGRTMIN + 6;
}

void futexWake(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
          0);
}

// Waits while `word` holds `expected`, at most `timeout` when it is not null.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* timeout) {
  // A futex wait may return early on a spurious wake or an interrupt, so every caller rechecks the
  // word in a loop.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout,
          nullptr, 0);
}

void handleSuspendSignal(int, siginfo_t* info, void* rawContext) {
  // errno is saved and restored on every path because the interrupted code may sit between a call
  // and its errno check.
  const int savedErrno = errno;
  const auto request = reinterpret_cast<uintptr_t>(info->si_value.sival_ptr);
  const size_t index = request & ((1u << kIndexBits) - 1);
  const uint64_t generation = request >> kIndexBits;
  // Ignores signals that were not queued by this process, that carry an index out of range, or
  // that belong to a generation other than the active one, such as the late signal of a finished
  // request.
  if (info->si_code != SI_QUEUE || info->si_pid != getpid() || index >= std::size(g_slots) ||
      generation != g_activeGeneration.load(std::memory_order_acquire)) {
    errno = savedErrno;
    return;
  }
  Slot& slot = g_slots[index];
  if (slot.threadId.load(std::memory_order_relaxed) != platform::currentThreadId()) {
    errno = savedErrno;
    return;
  }
  // The context is written before the compare-exchange, whose release ordering publishes it to the
  // suspender.
  platform::fillSavedContext(*static_cast<const ucontext_t*>(rawContext), slot.context);
  uint32_t requested = kRequested;
  // Only a slot still in kRequested is taken; when the suspender has already abandoned it, the
  // handler returns without stopping.
  if (slot.state.compare_exchange_strong(requested, kStopped, std::memory_order_acq_rel)) {
    futexWake(slot.state);
    // Stays parked until the suspender stores kReleased; the loop covers spurious wakes.
    while (slot.state.load(std::memory_order_acquire) == kStopped) {
      futexWait(slot.state, kStopped, nullptr);
    }
    // kResumed tells the destructor that this thread has left the wait, and only then is the slot
    // reset.
    slot.state.store(kResumed, std::memory_order_release);
    futexWake(slot.state);
  }
  errno = savedErrno;
}

// rt_tgsigqueueinfo targets one thread of this process and carries the request in si_value;
// SI_QUEUE and si_pid are what the handler checks.
bool sendRequest(int32_t threadId, uintptr_t request) {
  siginfo_t info{};
  info.si_signo = suspendSignal();
  info.si_code = SI_QUEUE;
  info.si_pid = getpid();
  info.si_uid = getuid();
  info.si_value.sival_ptr = reinterpret_cast<void*>(request);
  return syscall(SYS_rt_tgsigqueueinfo, getpid(), threadId, suspendSignal(), &info) == 0;
}

// Converts the time left into the relative timespec that FUTEX_WAIT takes, clamped at zero.
// Example: 1.25 s left gives {1, 250000000}.
timespec remainingUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                             std::chrono::steady_clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
}

// Waits until the target of `slot` has stopped or `deadline` passes; true when stopped.
bool awaitStop(Slot& slot, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Any state other than kRequested is final for this wait: kStopped means success, and anything
    // else means failure.
    if (slot.state.load(std::memory_order_acquire) != kRequested) {
      return slot.state.load(std::memory_order_acquire) == kStopped;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // At the deadline, kAbandoned is set atomically so a handler arriving later finds the slot
      // no longer requested; if the handler won the race, the slot is already kStopped and counts
      // as stopped.
      uint32_t requested = kRequested;
      if (slot.state.compare_exchange_strong(requested, kAbandoned, std::memory_order_acq_rel)) {
        return false;
      }
      return requested == kStopped;
    }
    const timespec timeout = remainingUntil(deadline);
    futexWait(slot.state, kRequested, &timeout);
  }
}

}  // namespace

bool installThreadSuspension() {
  struct sigaction action {};
  action.sa_sigaction = handleSuspendSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  // The full mask blocks every other signal while the handler runs, including the whole time it is
  // parked.
  sigfillset(&action.sa_mask);
  return sigaction(suspendSignal(), &action, nullptr) == 0;
}

ScopedThreadSuspension::ScopedThreadSuspension(std::span<ThreadContextCapture> targets,
                                               std::chrono::milliseconds timeout)
    : targets_(targets.first(std::min(targets.size(), kMaxThreads))) {
  // Held from the constructor until the destructor; this is what serialises suspensions.
  g_suspensionMutex.lock();
  const uint64_t generation = ++g_lastGeneration;
  g_activeGeneration.store(generation, std::memory_order_release);
  const int32_t self = platform::currentThreadId();
  for (size_t i = 0; i < targets_.size(); ++i) {
    ThreadContextCapture& target = targets_[i];
    target.stopped = false;
    // Non-positive ids and the calling thread are skipped, and their slots are left idle.
    if (target.threadId <= 0 || target.threadId == self) {
      continue;
    }
    Slot& slot = g_slots[i];
    slot.threadId.store(target.threadId, std::memory_order_relaxed);
    slot.state.store(kRequested, std::memory_order_release);
    if (!sendRequest(target.threadId, (generation << kIndexBits) | i)) {
      // A failed send, for example to a thread that has exited, puts the slot back to kIdle so the
      // wait below skips it.
      slot.state.store(kIdle, std::memory_order_release);
    }
  }
  // One deadline is shared by all targets, so the whole wait lasts about `timeout` in total rather
  // than `timeout` per thread.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (size_t i = 0; i < targets_.size(); ++i) {
    Slot& slot = g_slots[i];
    if (slot.state.load(std::memory_order_acquire) == kIdle || !awaitStop(slot, deadline)) {
      continue;
    }
    // The acquire load that observed kStopped makes the handler's context write visible here.
    targets_[i].context = slot.context;
    targets_[i].stopped = true;
    ++stopped_;
  }
}

ScopedThreadSuspension::~ScopedThreadSuspension() {
  // All stopped threads are released first and waited for afterwards, so they resume together
  // rather than one by one.
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].stopped) {
      g_slots[i].state.store(kReleased, std::memory_order_release);
      futexWake(g_slots[i].state);
    }
  }
  for (size_t i = 0; i < targets_.size(); ++i) {
    Slot& slot = g_slots[i];
    if (targets_[i].stopped) {
      // Waits for the handler's kResumed, so the slot is not reset while its handler is still in
      // the wait.
      while (slot.state.load(std::memory_order_acquire) == kReleased) {
        futexWait(slot.state, kReleased, nullptr);
      }
    }
    // Every slot in range is reset here, including abandoned ones and ones whose send failed.
    slot.threadId.store(0, std::memory_order_relaxed);
    slot.state.store(kIdle, std::memory_order_release);
  }
  // Clearing the generation before unlocking makes any signal still in flight return at once.
  g_activeGeneration.store(0, std::memory_order_release);
  g_suspensionMutex.unlock();
}

}  // namespace zentralog
