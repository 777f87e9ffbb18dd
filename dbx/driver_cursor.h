// A statement executed in its own unit of work, read row by row.
#ifndef DBX_DRIVER_CURSOR_H_
#define DBX_DRIVER_CURSOR_H_

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "dbx/driver/dbx_driver.h"
#include "dbx/field_def.h"

namespace dbx::internal {

class DriverSession;
class DriverStatement;

// Prepares and executes sql in the session's work transaction (the explicit one, or its own
// that the destructor commits). Raises the typed exceptions; nothing is left open on failure.
class DriverCursor {
 public:
  DriverCursor(DriverSession& session, const QString& sql);
  ~DriverCursor();
  DriverCursor(const DriverCursor&) = delete;
  DriverCursor& operator=(const DriverCursor&) = delete;

  const QList<TFieldDef>& fieldDefs() const { return fieldDefs_; }
  // Rows changed by the statement (for statements without a result).
  qint64 rowsAffected();
  // Fetches the next row into values; false at the end (and for statements without result).
  bool fetch(QList<QVariant>* values);

 private:
  DriverSession& session_;
  DbxTransaction* transaction_ = nullptr;
  bool ownsTransaction_ = false;
  std::unique_ptr<DriverStatement> statement_;
  QList<TFieldDef> fieldDefs_;
};

}  // namespace dbx::internal

#endif  // DBX_DRIVER_CURSOR_H_
