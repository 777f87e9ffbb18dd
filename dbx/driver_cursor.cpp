// A statement with its own unit of work.
#include "dbx/driver_cursor.h"

#include "dbx/driver_session.h"
#include "dbx/driver_statement.h"

namespace dbx::internal {

DriverCursor::DriverCursor(DriverSession& session, const QString& sql) : session_(session) {
  transaction_ = session_.beginWork(&ownsTransaction_);
  try {
    statement_ = std::make_unique<DriverStatement>(session_, transaction_, sql);
    fieldDefs_ = statement_->fieldDefs();
    statement_->execute();
  } catch (...) {
    statement_.reset();
    session_.finishWork(transaction_, ownsTransaction_, /*success=*/false);
    throw;
  }
}

DriverCursor::~DriverCursor() {
  statement_.reset();
  try {
    session_.finishWork(transaction_, ownsTransaction_, /*success=*/true);
  } catch (...) {
    // A cursor that was only read has nothing to lose when its commit fails (connection
    // lost); the next statement reports the state of the connection.
  }
}

qint64 DriverCursor::rowsAffected() {
  return statement_->rowsAffected();
}

bool DriverCursor::fetch(QList<QVariant>* values) {
  return !fieldDefs_.isEmpty() && statement_->fetch(values);
}

}  // namespace dbx::internal
