// The C++ class of a leaked object, read from its virtual table's type information.
#ifndef REPORTER_WATCH_LEAKED_OBJECT_TYPE_H_
#define REPORTER_WATCH_LEAKED_OBJECT_TYPE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "reporter/watch/page_readability_cache.h"

namespace zentralog {

// The dynamic type of the object at `object` (`size` bytes): its first word must point
// into a readable virtual table whose type-information slot holds a class's type
// information (of one of the three class kinds of the C++ ABI). Null for anything else,
// a class without virtual functions included. Every read is tested first.
const std::type_info* leakedObjectType(std::uintptr_t object, std::size_t size,
                                       PageReadabilityCache& pages);

// The demangled name of `type`, or its mangled name when demangling fails.
std::string leakedTypeName(const std::type_info& type);

}  // namespace zentralog

#endif  // REPORTER_WATCH_LEAKED_OBJECT_TYPE_H_
