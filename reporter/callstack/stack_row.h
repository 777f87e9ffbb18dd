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

// What a row of a memory-leak report says about its leak.
struct TStackRowLeak {
  std::string type;  // the leaked object's type name, at most 64 characters
  std::uint32_t totalSize = 0;
  std::uint32_t count = 0;
};

// The location fields come from the lookup; `ownModule` is set only on rows made without
// lookups, whose `module` stays null; `leak` only on the rows of a memory-leak report.
struct TStackRow : TCodeLocation {
  std::optional<TStackRowModule> ownModule;
  std::optional<TStackRowLeak> leak;

  // The handle and full path of the module that holds the address; 0 and empty when no
  // module holds it.
  std::uintptr_t moduleHandle() const;
  std::string_view moduleFileName() const;
};

}  // namespace zentralog

#endif  // REPORTER_CALLSTACK_STACK_ROW_H_
