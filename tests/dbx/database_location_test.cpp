// Choosing the Database parameter from the environment.
#include "dbx/database_location.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace dbx {
namespace {

// An unset or empty variable keeps the fixed value. Any nonempty value replaces the whole value,
// with or without a host prefix.
TEST(DatabaseFromEnvironment, OverridesTheWholeValueWhenSet) {
  const QString fixed = "127.0.0.1:/var/lib/narvesta/dados/narvesta.bd";
  struct Case {
    const char* name;
    const char* value;  // null: unset
    QString expected;
  } const cases[] = {
      {"unset", nullptr, fixed},
      {"empty", "", fixed},
      {"plain path", "/home/lab/demo.fdb", "/home/lab/demo.fdb"},
      {"server path", "localhost:/srv/lab.fdb", "localhost:/srv/lab.fdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.value == nullptr) {
      qunsetenv(kDatabaseEnvironmentVariable);
    } else {
      qputenv(kDatabaseEnvironmentVariable, c.value);
    }
    EXPECT_EQ(databaseFromEnvironment(fixed), c.expected);
  }
  // This unsets the variable so later tests in the process start without it.
  qunsetenv(kDatabaseEnvironmentVariable);
}

}  // namespace
}  // namespace dbx
