// A general query object.
#ifndef DBX_SQL_QUERY_H_
#define DBX_SQL_QUERY_H_

#include "dbx/sql_data_set.h"

namespace dbx {

// A TSQLDataSet whose statement is called its SQL (`SQLQuery1`, `SQLQuery2`): close, setSQL
// (discarding any previous result), open, fieldByName(...).asString()/asInteger() (on an
// empty result "" and 0), next, eof, close.
class TSQLQuery : public TSQLDataSet {
  Q_OBJECT

 public:
  using TSQLDataSet::TSQLDataSet;

  void setSQL(const QString& sql) { setCommandText(sql); }
  QString sql() const { return commandText(); }
};

}  // namespace dbx

#endif  // DBX_SQL_QUERY_H_
