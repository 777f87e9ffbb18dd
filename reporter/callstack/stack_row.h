// One row of a call-stack list: a located code address and the scan it came from.
#ifndef REPORTER_CALLSTACK_STACK_ROW_H_
#define REPORTER_CALLSTACK_STACK_ROW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reporter/debuginfo/code_location.h"

namespace zentralog {

// What a row made without debug lookups knows of its module.
struct TStackRowModule {
  std::uintptr_t handle = 0;
  std::string fileName;  // full path
};

// The location fields come from the lookup; `ownModule` is set only on rows made without
// lookups, whose `module` stays null.
struct TStackRow : TCodeLocation {
  std::optional<TStackRowModule> ownModule;

  // The handle and full path of the module that holds the address; 0 and empty when no
  // module holds it.
  std::uintptr_t moduleHandle() const;
  std::string_view moduleFileName() const;
};

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_STACK_ROW_H_
