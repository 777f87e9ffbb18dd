// The Database parameter, overridable from the environment.
#include "dbx/database_location.h"

#include <QtGlobal>

namespace dbx {

QString databaseFromEnvironment(const QString& defaultValue) {
  const QString value = qEnvironmentVariable(kDatabaseEnvironmentVariable);
  return value.isEmpty() ? defaultValue : value;
}

}  // namespace dbx
