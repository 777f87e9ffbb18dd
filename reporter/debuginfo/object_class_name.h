// The class name of a polymorphic C++ object found at an address, read without trusting it.
#ifndef REPORTER_DEBUGINFO_OBJECT_CLASS_NAME_H_
#define REPORTER_DEBUGINFO_OBJECT_CLASS_NAME_H_

#include <cstdint>
#include <string>

namespace zentralog {

// The demangled class name of the object at `address` when it looks like a valid object: a
// readable vtable pointer whose type_info has a readable name that demangles as a class
// type. Empty otherwise. Every pointer is probed before it is read; not signal-safe (the
// demangler allocates).
std::string ValidObjectClassName(std::uintptr_t address);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_OBJECT_CLASS_NAME_H_
