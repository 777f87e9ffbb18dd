// Questions about a thrown type's class and its base classes, answered from RTTI.
#ifndef REPORTER_CAPTURE_CLASS_CHAIN_H_
#define REPORTER_CAPTURE_CLASS_CHAIN_H_

#include <string_view>
#include <typeinfo>

namespace zentralog {

// True when `type` or one of its base classes is named `name` (unqualified, compared as
// text, so that classes of other modules count). Allocates nothing; signal-safe.
bool classChainHasName(const std::type_info& type, std::string_view name);

// The unqualified name of a class from its mangled name ("N9zentralog6EAbortE" gives "EAbort");
// empty for names this reader does not take apart (templates, local classes).
std::string_view unqualifiedClassName(std::string_view mangled);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_CLASS_CHAIN_H_
