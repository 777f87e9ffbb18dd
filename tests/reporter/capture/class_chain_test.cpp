// Class names and base-class chains read from RTTI.
#include "reporter/capture/class_chain.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentralog {

class EAbort : public std::exception {};
class EQuietStop : public EAbort {};

namespace {

struct Mixin {
  virtual ~Mixin() = default;
};
// EQuietStop is the second base here, so finding EAbort needs the walk to follow every base class,
// not only the first.
class EMixed : public Mixin, public EQuietStop {};

TEST(ClassChain, UnqualifiedNames) {
  // Each mangled name maps to its last name component; an empty result marks a non-class name, a
  // nested name missing its closing E, or a length prefix longer than the text left.
  const struct {
    const char* mangled;
    const char* expected;
  } cases[] = {
      {"6EAbort", "EAbort"},
      {"N2zl6EAbortE", "EAbort"},
      {"St13runtime_error", "runtime_error"},
      {"NSt3_V214error_categoryE", "error_category"},
      {"i", ""},
      {"N2zl6EAbort", ""},
      {"99EAbort", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mangled);
    EXPECT_EQ(unqualifiedClassName(c.mangled), c.expected);
  }
}

TEST(ClassChain, FindsNamesAlongSingleAndMultipleInheritance) {
  const struct {
    const char* name;
    const std::type_info& type;
    bool hasEAbort;
  } cases[] = {
      {"the class itself", typeid(EAbort), true},
      {"single inheritance", typeid(EQuietStop), true},
      {"second base of several", typeid(EMixed), true},
      {"unrelated class", typeid(std::range_error), false},
      {"not a class", typeid(int), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(classChainHasName(c.type, "EAbort"), c.hasEAbort);
  }
  // std::range_error reaches "exception" only through std::runtime_error, so the search climbs
  // more than one level of bases.
  EXPECT_TRUE(classChainHasName(typeid(std::range_error), "exception"));
}

}  // namespace
}  // namespace zentralog
