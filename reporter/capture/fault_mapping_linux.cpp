#include "reporter/capture/fault_mapping_linux.h"

#include <dlfcn.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/saved_context_linux.h"
#include "reporter/capture/alternate_signal_stack_linux.h"
#include "reporter/capture/capture_activity.h"
#include "reporter/capture/capture_thread_state.h"
#include "reporter/capture/external_exceptions.h"
#include "reporter/capture/privileged_instruction.h"
#include "reporter/capture/unwinder_lookup.h"
#include "reporter/hooking/symbol_range_linux.h"
#include "reporter/support/eintr_retry_posix.h"

namespace zentralog {

namespace {

constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Faults this close below a stack's low end hit its guard region.
constexpr uintptr_t kGuardReach = 64 * 1024;

// Frames searched for an allocator entry point: the handler's own, the signal frame, and
// the allocator's internal calls below its entry.
constexpr int kAllocatorSearchFrames = 16;

// Error-code bit of a page fault: the access was a write.
constexpr greg_t kPageFaultWrite = 2;

std::mutex g_installMutex;
bool g_installed = false;
struct sigaction g_previousActions[kFaultSignals.size()];

// Code ranges of the memory allocator's entry points: a fault with one of them on the
// stack happened inside the allocator, whose locks a throw would need again.
constexpr const char* kAllocatorFunctions[] = {
    "malloc", "free",    "calloc",        "realloc",      "memalign",           "posix_memalign",
    "valloc", "pvalloc", "aligned_alloc", "reallocarray", "malloc_usable_size", "malloc_trim"};
std::array<SymbolRange, std::size(kAllocatorFunctions)> g_allocatorRanges{};

void recordAllocatorRanges() {
  for (size_t i = 0; i < std::size(kAllocatorFunctions); ++i) {
    g_allocatorRanges[i] = symbolRangeOf(dlsym(RTLD_DEFAULT, kAllocatorFunctions[i]));
  }
}

bool isAllocatorCode(uintptr_t ip) {
  return std::any_of(g_allocatorRanges.begin(), g_allocatorRanges.end(),
                     [ip](const SymbolRange& range) { return range.contains(ip); });
}

struct AllocatorSearch {
  int frames = 0;
  bool found = false;
};

_Unwind_Reason_Code findAllocatorFrame(_Unwind_Context* context, void* argument) {
  auto& search = *static_cast<AllocatorSearch*>(argument);
  int beforeInstruction = 0;
  uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
  if (!beforeInstruction) {
    --ip;
  }
  if (isAllocatorCode(ip)) {
    search.found = true;
    return _URC_NORMAL_STOP;
  }
  // The allocator's internals sit a few calls below its entry points.
  return ++search.frames < kAllocatorSearchFrames ? _URC_NO_REASON : _URC_NORMAL_STOP;
}

// Why the fault at `ip` cannot be thrown, or null when it can.
const char* unthrowableReason(const CaptureThreadState& state, uintptr_t ip) {
  if (state.inFaultHandler) {
    return "fault while mapping a fault";
  }
  if (state.raiseGuard.load(std::memory_order_relaxed) != 0 || state.reporterCodeDepth != 0) {
    return "fault during the reporter's own handling";
  }
  dwarf_eh_bases bases;
  if (_Unwind_Find_FDE(reinterpret_cast<void*>(ip), &bases) == nullptr) {
    return "no unwind tables at the fault";
  }
  AllocatorSearch search;
  _Unwind_Backtrace(findAllocatorFrame, &search);
  if (search.found) {
    return "fault inside the memory allocator";
  }
  return nullptr;
}

void appendText(char*& out, const char* end, const char* text) {
  while (*text != '\0' && out < end) {
    *out++ = *text++;
  }
}

void appendHex(char*& out, const char* end, uintptr_t value) {
  for (int shift = 60; shift >= 0 && out < end; shift -= 4) {
    *out++ = "0123456789ABCDEF"[(value >> shift) & 0xf];
  }
}

// Writes the fault to stderr without allocating and ends the process.
[[noreturn]] void endWithUnthrowableFault(int signalNumber, uintptr_t ip, uintptr_t dataAddress,
                                          const char* reason) {
  char line[256];
  char* out = line;
  const char* end = line + sizeof line - 1;
  appendText(out, end, "Fatal error: ");
  appendText(out, end, sigabbrev_np(signalNumber) ? sigabbrev_np(signalNumber) : "signal");
  appendText(out, end, " at address ");
  appendHex(out, end, ip);
  appendText(out, end, " (data address ");
  appendHex(out, end, dataAddress);
  appendText(out, end, "): ");
  appendText(out, end, reason);
  *out++ = '\n';
  [[maybe_unused]] const ssize_t written =
      retryOnInterrupt([&] { return write(STDERR_FILENO, line, static_cast<size_t>(out - line)); });
  _exit(1);
}

bool isStackOverflow(const CaptureThreadState& state, uintptr_t dataAddress) {
  return state.stackLow != 0 && dataAddress + kGuardReach >= state.stackLow &&
         dataAddress < state.stackLow + static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
}

bool faultsAtPrivilegedInstruction(uintptr_t ip) {
  // The instruction bytes are read through the kernel, so an unreadable RIP gives false
  // instead of a second fault.
  uint8_t code[16];
  iovec local{code, sizeof code};
  iovec remote{reinterpret_cast<void*>(ip), sizeof code};
  const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  return got > 0 && isPrivilegedInstruction(code, static_cast<size_t>(got));
}

[[noreturn]] void throwMappedFault(int signalNumber, const siginfo_t& info,
                                   const ucontext_t& context, const CaptureThreadState& state) {
  const int code = info.si_code;
  const auto ip = static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
  const auto dataAddress = reinterpret_cast<uintptr_t>(info.si_addr);
  switch (signalNumber) {
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV:
          throw EDivByZero(signalNumber, code, ip);
        case FPE_INTOVF:
          throw EIntOverflow(signalNumber, code, ip);
        case FPE_FLTDIV:
          throw EZeroDivide(signalNumber, code, ip);
        case FPE_FLTOVF:
          throw EOverflow(signalNumber, code, ip);
        case FPE_FLTUND:
          throw EUnderflow(signalNumber, code, ip);
        default:
          throw EInvalidOp(signalNumber, code, ip);
      }
    case SIGILL:
      if (code == ILL_PRVOPC || code == ILL_PRVREG) {
        throw EPrivilege(signalNumber, code, ip);
      }
      throw EExternal(signalNumber, code, ip, "Illegal instruction");
    case SIGSEGV:
      // A general-protection fault carries no address; a privileged instruction is one
      // of its causes, a non-canonical address the other.
      if (code == SI_KERNEL && faultsAtPrivilegedInstruction(ip)) {
        throw EPrivilege(signalNumber, code, ip);
      }
      if (isStackOverflow(state, dataAddress)) {
        throw EStackOverflow(signalNumber, code, ip);
      }
      break;
    default:
      break;
  }
  throw EAccessViolation(signalNumber, code, ip, dataAddress,
                         (context.uc_mcontext.gregs[REG_ERR] & kPageFaultWrite) != 0);
}

// Hands the signal to the action that was in place before ours. A default or ignored
// action is put back, so that it ends the process once the handler returns and the
// faulting instruction runs again (or at once, for a signal that another process sent).
void forwardToPreviousAction(int signalNumber, siginfo_t* info, void* context) {
  size_t index = 0;
  while (kFaultSignals[index] != signalNumber) {
    ++index;
  }
  const struct sigaction& previous = g_previousActions[index];
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(signalNumber, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signalNumber);
    return;
  }
  sigaction(signalNumber, &previous, nullptr);
  if (info->si_code <= 0) {
    raise(signalNumber);
  }
}

}  // namespace

void handleFault(int signalNumber, siginfo_t* info, void* rawContext) {
  const auto& context = *static_cast<const ucontext_t*>(rawContext);
  // Sent by kill() or sigqueue(): there is no faulting instruction to throw from.
  if (!isCaptureActive() || info->si_code <= 0) {
    forwardToPreviousAction(signalNumber, info, rawContext);
    return;
  }
  CaptureThreadState& state = currentCaptureThreadState();
  const auto ip = static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
  if (const char* reason = unthrowableReason(state, ip)) {
    endWithUnthrowableFault(signalNumber, ip, reinterpret_cast<uintptr_t>(info->si_addr), reason);
  }
  state.inFaultHandler = 1;
  platform::fillSavedContext(context, state.savedContext);
  state.faultStackPosition = state.savedContext.rsp;
  state.faultPending = true;
  // The handler is left by the throw, not by a return: the kernel would restore the
  // interrupted code's signal mask only on return, and a fault signal left blocked makes
  // the next fault fatal.
  pthread_sigmask(SIG_SETMASK, &context.uc_sigmask, nullptr);
  state.inFaultHandler = 0;
  throwMappedFault(signalNumber, *info, context, state);
}

bool installFaultMapping() {
  std::lock_guard lock(g_installMutex);
  if (g_installed) {
    return true;
  }
  recordAllocatorRanges();
  recordCurrentStackBounds();
  // The installing thread keeps its stack for the rest of the process: never destroyed,
  // as only the thread that made it may take it down.
  static const auto* const installingThreadStack = new ScopedAlternateSignalStack;
  (void)installingThreadStack;
  struct sigaction action {};
  action.sa_sigaction = handleFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    if (sigaction(kFaultSignals[i], &action, &g_previousActions[i]) != 0) {
      while (i-- > 0) {
        sigaction(kFaultSignals[i], &g_previousActions[i], nullptr);
      }
      return false;
    }
  }
  g_installed = true;
  return true;
}

void removeFaultMapping() {
  std::lock_guard lock(g_installMutex);
  if (!g_installed) {
    return;
  }
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    sigaction(kFaultSignals[i], &g_previousActions[i], nullptr);
  }
  g_installed = false;
}

}  // namespace zentralog
