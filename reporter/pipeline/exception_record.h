// The exception being handled, as every event of the pipeline receives it.
#ifndef REPORTER_PIPELINE_EXCEPTION_RECORD_H_
#define REPORTER_PIPELINE_EXCEPTION_RECORD_H_

#include <cstdint>
#include <string>

#include "reporter/callstack/zentra_stack_list.h"
#include "reporter/capture/exception_object.h"

namespace zentralog {

class TZentraModuleOptions;
class TZentraModulesList;

struct TZentraExceptionRecord {
  ExceptionObject exception;
  std::uintptr_t address = 0;
  std::int32_t threadId = 0;
  TZentraStackList* callStack = nullptr;
  TZentraModulesList* modules = nullptr;
  std::string bugReport;
  TZentraModuleOptions* options = nullptr;
};

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_EXCEPTION_RECORD_H_
