/*
 * Answers a row's module from the lookup's module when set, else from the module a lookup-free
 * scan recorded, else 0 or empty.
 */
#include "reporter/callstack/stack_row.h"

#include "reporter/debuginfo/zentra_module_info.h"

namespace zentralog {

std::uintptr_t TStackRow::moduleHandle() const {
  if (module != nullptr) {
    return module->handle();
  }
  return ownModule ? ownModule->handle : 0;
}

std::string_view TStackRow::moduleFileName() const {
  if (module != nullptr) {
    return module->fileName();
  }
  return ownModule ? std::string_view(ownModule->fileName) : std::string_view();
}

}  // namespace zentralog
