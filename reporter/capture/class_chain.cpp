/*
 * Decides whether a thrown type or any of its base classes has a given unqualified name. It reads
 * that name straight from the mangled string of each type_info, then walks the ABI's single- and
 * multiple-inheritance records, with no allocation and no demangling.
 */
#include "reporter/capture/class_chain.h"

#include <cxxabi.h>

#include <cstddef>

namespace zentralog {

namespace {

// Reads a <length><identifier> pair at `pos`; false at anything else.
bool readSourceName(std::string_view mangled, size_t& pos, std::string_view& name) {
  size_t length = 0;
  const size_t start = pos;
  while (pos < mangled.size() && mangled[pos] >= '0' && mangled[pos] <= '9') {
    length = length * 10 + static_cast<size_t>(mangled[pos] - '0');
    ++pos;
  }
  // Rejects a missing length and a length that runs past the end: "5Foo" fails because only 3
  // bytes follow the 5.
  if (pos == start || length > mangled.size() - pos) {
    return false;
  }
  name = mangled.substr(pos, length);
  pos += length;
  return true;
}

bool chainHasName(const std::type_info& type, std::string_view name, int depth) {
  // Caps the walk at 64 levels of bases; a deeper chain answers false.
  if (depth > 64) {
    return false;
  }
  if (unqualifiedClassName(type.name()) == name) {
    return true;
  }
  if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
    return chainHasName(*single->__base_type, name, depth + 1);
  }
  if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
    for (unsigned i = 0; i < multiple->__base_count; ++i) {
      if (chainHasName(*multiple->__base_info[i].__base_type, name, depth + 1)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string_view unqualifiedClassName(std::string_view mangled) {
  size_t pos = 0;
  std::string_view name;
  // Skips the "St" prefix that stands for std::, so "St9exception" gives "exception".
  if (mangled.starts_with("St")) {
    pos = 2;
  }
  if (pos < mangled.size() && mangled[pos] == 'N') {
    ++pos;
    if (mangled.substr(pos).starts_with("St")) {
      pos += 2;
    }
    while (pos < mangled.size() && mangled[pos] != 'E') {
      if (!readSourceName(mangled, pos, name)) {
        return {};
      }
    }
    // Keeps the last name read and requires the closing 'E' to end the string: "N3foo3BarE" reads
    // foo, then Bar, and gives Bar.
    return pos + 1 == mangled.size() ? name : std::string_view{};
  }
  if (!readSourceName(mangled, pos, name) || pos != mangled.size()) {
    return {};
  }
  return name;
}

bool classChainHasName(const std::type_info& type, std::string_view name) {
  return chainHasName(type, name, 0);
}

}  // namespace zentralog
