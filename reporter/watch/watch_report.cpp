/*
 * Turns errors found by the memory wrapper, and by freeze or leak detection, into captured
 * exceptions for HandleCapturedException, using the reporting thread's own stack. A thread that is
 * already handling a report is skipped, and every failure inside is swallowed.
 */
#include "reporter/watch/watch_report.h"

#include <string>

#include "platform/thread_identity_linux.h"
#include "platform/thread_stack.h"
#include "reporter/config/current_options.h"
#include "reporter/config/own_module.h"
#include "reporter/config/zentra_module_options_ex.h"
#include "reporter/watch/watch_exceptions.h"

namespace zentralog {

void reportWatchException(const std::exception& exception, const std::type_info& type,
                          std::uintptr_t address, TExceptNotifyParams params) {
  // Returning here keeps an error raised while a report is being handled from starting a nested
  // report.
  if (isHandlingThread()) {
    return;
  }
  try {
    CapturedArguments arguments;
    // The pointer refers to the caller's exception object, which stays valid only until this
    // function returns.
    arguments.exception = {const_cast<void*>(static_cast<const void*>(&exception)), &type};
    arguments.address = address;
    arguments.module = currentModuleLoadAddress();
    HandleCapturedException(arguments, std::move(params));
  } catch (...) {
    // The reporter never lets its own failure escape into the program.
  }
}

void reportMemoryError(bool multiFree, std::uintptr_t caller) {
  if (isHandlingThread()) {
    return;
  }
  try {
    TExceptNotifyParams params;
    params.threadId = platform::currentThreadId();
    // The reported stack range runs from this frame up to the top of the thread's stack.
    params.stackLow = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    params.stackTop = platform::currentThreadStack().top;
    const std::string text = CurrentZentraLogOptions().Text(multiFree ? 154 : 155);
    if (multiFree) {
      reportWatchException(EMultiFree(text), typeid(EMultiFree), caller, std::move(params));
    } else {
      reportWatchException(EMemoryOverrun(text), typeid(EMemoryOverrun), caller, std::move(params));
    }
  } catch (...) {
    // As above: the free that found the error goes on.
  }
}

}  // namespace zentralog
