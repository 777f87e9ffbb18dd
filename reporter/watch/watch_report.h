// Handing an exception that leak or freeze detection built to the handling pipeline.
#ifndef REPORTER_WATCH_WATCH_REPORT_H_
#define REPORTER_WATCH_WATCH_REPORT_H_

#include <cstdint>
#include <exception>
#include <typeinfo>

#include "reporter/pipeline/exception_manager.h"

namespace zentralog {

// Reports `exception`, whose dynamic type is `type`, at `address` with `params`, through
// HandleCapturedException. Does nothing on a thread that is handling a report already.
// Never raises.
void reportWatchException(const std::exception& exception, const std::type_info& type,
                          std::uintptr_t address, TExceptNotifyParams params);

// Reports a memory overrun (`multiFree` false) or a block freed twice, found by a free
// that returns to `caller`, with the calling thread's stack.
void reportMemoryError(bool multiFree, std::uintptr_t caller);

}  // namespace zentralog

#endif  // REPORTER_WATCH_WATCH_REPORT_H_
