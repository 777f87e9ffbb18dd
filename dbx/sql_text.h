// Helpers for statement texts built by splicing values.
#ifndef DBX_SQL_TEXT_H_
#define DBX_SQL_TEXT_H_

#include <QString>

namespace dbx {

// value with every single quote doubled, for splicing between single quotes in a statement:
// "D'água" becomes "D''água". The surrounding quotes are not added.
QString quotedSqlText(const QString& value);

}  // namespace dbx

#endif  // DBX_SQL_TEXT_H_
