// Quoting of values spliced into statement texts.
#include "dbx/sql_text.h"

namespace dbx {

QString quotedSqlText(const QString& value) {
  QString quoted = value;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return quoted;
}

}  // namespace dbx
