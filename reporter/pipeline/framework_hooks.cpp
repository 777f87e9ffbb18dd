/*
 * Replaces the framework application's central exception handler and its message display with
 * wrappers that first offer the exception to ExceptionManager and run the saved original only when
 * the reporter answers true. installFrameworkHooks splices each routine at most once and keeps its
 * original in a global; while the original central handler runs, t_insideCentralHandler makes
 * messageDisplay pass straight through to its original.
 */
#include "reporter/pipeline/framework_hooks.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "reporter/config/own_module.h"
#include "reporter/hooking/procedure_splice.h"
#include "reporter/pipeline/event_posting.h"
#include "reporter/pipeline/exception_manager.h"

namespace zentralog {

namespace {

constexpr std::uint8_t kCentralHandlerId = 0;
constexpr std::uint8_t kMessageDisplayId = 1;
constexpr std::uintptr_t kCodeStart = 0x1000;

// The member functions as the processor calls them: the object first.
using HandleExceptionCode = void (*)(void* application, void* sender);
using ShowExceptionCode = void (*)(void* application, const std::exception& exception);

HandleExceptionCode g_previousHandleException = nullptr;
ShowExceptionCode g_previousShowException = nullptr;
thread_local bool t_insideCentralHandler = false;

// Called inside the framework's catch block: the exception being handled goes to the
// reporter; the framework's own handling runs only when the reporter answers so.
void centralHandler(void* application, void* sender) {
  // During a posted event the framework handles the exception alone; otherwise a false answer
  // means the reporter dealt with it, and the framework's own handling is skipped.
  if (!isRunningEvent() &&
      !ExceptionManager(nullptr, nullptr, nullptr, ekApplication, currentModuleLoadAddress())) {
    return;
  }
  t_insideCentralHandler = true;
  try {
    g_previousHandleException(application, sender);
  } catch (...) {
    // Cleared on both paths, so a throw from the original handler does not leave this thread's
    // message display bypassing the reporter.
    t_insideCentralHandler = false;
    throw;
  }
  t_insideCentralHandler = false;
}

void messageDisplay(void* application, const std::exception& exception) {
  // dynamic_cast to a void pointer yields the most-derived object, which matches the dynamic type
  // that typeid reports for the reference.
  if (!isRunningEvent() && !t_insideCentralHandler &&
      !ExceptionManager(const_cast<void*>(dynamic_cast<const void*>(&exception)),
                        &typeid(exception), nullptr, ekApplication, currentModuleLoadAddress())) {
    return;
  }
  g_previousShowException(application, exception);
}

template <typename Code>
void spliceLocation(std::uintptr_t moduleBase, const BlockLocation& location, void* replacement,
                    Code& previous) {
  // For a base of 0x400000 and an offset of 0x230, the routine lies at 0x401230.
  void* routine = reinterpret_cast<void*>(moduleBase + kCodeStart + location.offset);
  previous = reinterpret_cast<Code>(
      SpliceProcedure(routine, replacement, "SymbolID = " + std::to_string(location.id)));
}

}  // namespace

void installFrameworkHooks(std::uintptr_t moduleBase, const std::vector<BlockLocation>& locations) {
  for (const BlockLocation& location : locations) {
    if (location.id == kCentralHandlerId && g_previousHandleException == nullptr) {
      spliceLocation(moduleBase, location, reinterpret_cast<void*>(&centralHandler),
                     g_previousHandleException);
    } else if (location.id == kMessageDisplayId && g_previousShowException == nullptr) {
      spliceLocation(moduleBase, location, reinterpret_cast<void*>(&messageDisplay),
                     g_previousShowException);
    }
  }
}

}  // namespace zentralog
