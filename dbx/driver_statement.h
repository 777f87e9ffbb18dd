// A prepared statement of a DriverSession.
#ifndef DBX_DRIVER_STATEMENT_H_
#define DBX_DRIVER_STATEMENT_H_

#include <QList>
#include <QString>
#include <QVariant>

#include "dbx/driver/dbx_driver.h"
#include "dbx/field_def.h"

namespace dbx::internal {

class DriverSession;

// Prepared (and logged) in the constructor, freed in the destructor, which must run before
// the transaction ends. Failures raise the typed exceptions.
class DriverStatement {
 public:
  DriverStatement(DriverSession& session, DbxTransaction* transaction, const QString& sql);
  ~DriverStatement();
  DriverStatement(const DriverStatement&) = delete;
  DriverStatement& operator=(const DriverStatement&) = delete;

  QList<TFieldDef> fieldDefs() const;
  int columnCount() const;
  void bind(int index, const QVariant& value);
  void execute();
  qint64 rowsAffected();
  // Fetches the next row: *values becomes a new list of the column count's values (a copy of
  // the previous list stays as it was). False at the end.
  bool fetch(QList<QVariant>* values);

 private:
  DriverSession& session_;
  DbxStatement* statement_ = nullptr;
};

}  // namespace dbx::internal

#endif  // DBX_DRIVER_STATEMENT_H_
