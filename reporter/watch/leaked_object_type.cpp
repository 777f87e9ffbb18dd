/*
 * Finds a leaked object's class. Its first word leads to a virtual table, and the word before that
 * table leads to type information. That information counts only when its own table is one of those
 * used for class type information, learned from three sample classes. All reads go through the
 * page cache, so a stray pointer gives null instead of a fault.
 */
#include "reporter/watch/leaked_object_type.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace zentralog {

namespace {

// One class of each kind the ABI describes: no base, one public base, several bases.
struct PlainClass {};
struct SingleBase : PlainClass {};
struct OtherBase {};
struct SeveralBases : PlainClass, OtherBase {};

// A type_info object starts with its own virtual table pointer, which tells the kinds of type
// information apart.
std::uintptr_t virtualTableOf(const std::type_info& type) {
  return *reinterpret_cast<const std::uintptr_t*>(&type);
}

// The virtual tables that class type information objects point at.
const std::array<std::uintptr_t, 3>& classInfoTables() {
  static const std::array<std::uintptr_t, 3> tables = {virtualTableOf(typeid(PlainClass)),
                                                       virtualTableOf(typeid(SingleBase)),
                                                       virtualTableOf(typeid(SeveralBases))};
  return tables;
}

// True only for a non-empty string whose bytes, up to its terminating zero within 4096, are all
// readable.
bool holdsCString(std::uintptr_t address, PageReadabilityCache& pages) {
  constexpr std::size_t kLongestName = 4096;
  for (std::size_t i = 0; i < kLongestName; ++i) {
    char c = 0;
    if (!pages.read(address + i, &c, 1)) {
      return false;
    }
    if (c == '\0') {
      return i > 0;
    }
  }
  return false;
}

}  // namespace

const std::type_info* leakedObjectType(std::uintptr_t object, std::size_t size,
                                       PageReadabilityCache& pages) {
  std::uintptr_t table = 0;
  std::uintptr_t info = 0;
  std::uintptr_t infoTable = 0;
  // The table address must be word-aligned, and the type-information word before it nonzero.
  if (size < sizeof(std::uintptr_t) || !pages.read(object, &table, sizeof table) ||
      table % sizeof(std::uintptr_t) != 0 ||
      !pages.read(table - sizeof(std::uintptr_t), &info, sizeof info) || info == 0 ||
      !pages.read(info, &infoTable, sizeof infoTable)) {
    return nullptr;
  }
  const std::array<std::uintptr_t, 3>& known = classInfoTables();
  if (std::find(known.begin(), known.end(), infoTable) == known.end()) {
    return nullptr;
  }
  std::uintptr_t name = 0;
  // The word after the type information's table pointer is its name; a readable string there is
  // the last test.
  if (!pages.read(info + sizeof(std::uintptr_t), &name, sizeof name) ||
      !holdsCString(name, pages)) {
    return nullptr;
  }
  return reinterpret_cast<const std::type_info*>(info);
}

std::string leakedTypeName(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  // The demangled buffer comes from malloc and is freed with std::free by the unique_ptr.
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace zentralog
