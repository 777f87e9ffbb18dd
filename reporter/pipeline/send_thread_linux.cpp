#include "reporter/pipeline/send_thread.h"

#include <sys/resource.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/thread_identity_linux.h"
#include "reporter/attach/temporary_files.h"
#include "reporter/pipeline/after_error_action.h"
#include "reporter/pipeline/event_posting.h"
#include "reporter/pipeline/exception_manager.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/threads/thread_start_wrapper.h"

namespace zentralog {

namespace {

// The thrown object an exception_ptr holds. libstdc++ represents an exception_ptr as the
// one pointer to that object.
const void* objectOf(const std::exception_ptr& held) {
  static_assert(sizeof(std::exception_ptr) == sizeof(void*));
  const void* object = nullptr;
  std::memcpy(&object, &held, sizeof(object));
  return object;
}

// The delivery threads that have not ended yet.
struct PendingSends {
  std::mutex lock;
  std::condition_variable ended;
  int count = 0;
};

PendingSends& pendingSends() {
  static PendingSends state;
  return state;
}

// At the program's exit: waits for the deliveries still running, so that their reports are
// not lost and the process is not torn down under them. Not on a thread that runs a handling,
// which may hold the handling lock that a delivery thread needs.
void waitForPendingSends() {
  if (isHandlingThread()) {
    return;
  }
  PendingSends& pending = pendingSends();
  std::unique_lock<std::mutex> guard(pending.lock);
  pending.ended.wait(guard, [&pending] { return pending.count == 0; });
}

void sendStarted() {
  PendingSends& pending = pendingSends();
  const std::lock_guard<std::mutex> guard(pending.lock);
  // Registered after the state it waits on was made, so that it runs before that state
  // is destroyed at exit.
  static const bool registered = std::atexit(&waitForPendingSends) == 0;
  static_cast<void>(registered);
  ++pending.count;
}

void sendEnded() {
  PendingSends& pending = pendingSends();
  {
    const std::lock_guard<std::mutex> guard(pending.lock);
    --pending.count;
  }
  pending.ended.notify_all();
}

}  // namespace

std::exception_ptr holdCaughtException(const ExceptionObject& exception) {
  std::exception_ptr held;
  RunEvent([&held] { held = std::current_exception(); });
  if (!held || objectOf(held) != exception.object) {
    return nullptr;
  }
  return held;
}

void carryOutSendDuties(TSendThreadDuties& duties) {
  duties.record.options = duties.options.get();
  duties.record.callStack = duties.callStack.get();
  duties.delivery.record = &duties.record;
  duties.delivery.runEvent = [](const std::function<void()>& procedure) { RunEvent(procedure); };
  deliverPipelineReport(duties.delivery);
  if (duties.screenshotSaved) {
    std::error_code ignored;
    std::filesystem::remove(screenshotTempPath(), ignored);
  }
  duties.applyBurstRule(*duties.options);
  duties.record.callStack = nullptr;
  duties.callStack.reset();
  carryOutAfterErrorAction(*duties.options);
}

bool startSendThread(const std::shared_ptr<TSendThreadDuties>& duties) {
  const ScopedReporterThreadCreation reporterThread;
  sendStarted();
  try {
    std::thread([owned = duties]() mutable {
      // Refused without the right to raise priorities: the thread then keeps its own.
      setpriority(PRIO_PROCESS, static_cast<id_t>(platform::currentThreadId()), -19);
      {
        const ScopedHandling handling;
        const std::lock_guard<std::recursive_mutex> guard(handlingLock());
        try {
          carryOutSendDuties(*owned);
        } catch (...) {
          ReportInternalFailure("TSendThread");
        }
        owned.reset();
      }
      sendEnded();
    }).detach();
  } catch (const std::system_error&) {
    sendEnded();
    return false;
  }
  return true;
}

}  // namespace zentralog
