#include "reporter/debuginfo/object_class_name.h"

#include "platform/readable_memory.h"
#include "reporter/debuginfo/cpp_symbol_name.h"

namespace zentralog {

namespace {

// Longest mangled class name taken from a type_info.
constexpr std::size_t kMaxMangledName = 256;

bool readPointer(std::uintptr_t address, std::uintptr_t& value) {
  return platform::readMemory(reinterpret_cast<const void*>(address), &value, sizeof value);
}

// The zero-ended text at `address`, empty when it is unreadable, empty or longer than
// kMaxMangledName characters.
std::string readMangledName(std::uintptr_t address) {
  std::string name;
  for (std::size_t i = 0; i <= kMaxMangledName; ++i) {
    char c = 0;
    if (!platform::readMemory(reinterpret_cast<const void*>(address + i), &c, 1)) {
      return {};
    }
    if (c == '\0') {
      return name;
    }
    name += c;
  }
  return {};
}

// Mangled class types start with their name's length, a nested name or a std:: name.
bool looksLikeClassType(const std::string& mangled) {
  const char first = mangled.empty() ? '\0' : mangled.front();
  return (first >= '1' && first <= '9') || first == 'N' || first == 'S';
}

}  // namespace

std::string ValidObjectClassName(std::uintptr_t address) {
  std::uintptr_t vtable = 0;
  std::uintptr_t typeInfo = 0;
  std::uintptr_t namePointer = 0;
  // The type_info pointer sits in the slot before the one the object points at; the name
  // pointer follows the type_info's own vtable pointer.
  if (!readPointer(address, vtable) || vtable < sizeof(std::uintptr_t) ||
      !readPointer(vtable - sizeof(std::uintptr_t), typeInfo) ||
      !readPointer(typeInfo + sizeof(std::uintptr_t), namePointer)) {
    return {};
  }
  const std::string mangled = readMangledName(namePointer);
  if (!looksLikeClassType(mangled)) {
    return {};
  }
  return demangleName(mangled).value_or(std::string());
}

}  // namespace zentralog
