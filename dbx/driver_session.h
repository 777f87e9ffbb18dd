// An open driver connection and its transactions, for the datasets of this layer.
#ifndef DBX_DRIVER_SESSION_H_
#define DBX_DRIVER_SESSION_H_

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

#include "dbx/driver/dbx_driver.h"
#include "dbx/field_def.h"

namespace dbx::internal {

// Owns one DbxConnection. Every failure of the driver is raised as the matching typed
// exception (ESQLDatabaseError for the database's own errors). Statements sent through it are
// reported to the statement observer first.
class DriverSession {
 public:
  using StatementObserver = std::function<void(const QString& sql)>;

  // Connects; raises on failure.
  DriverSession(const DbxDriverApi& api, const QByteArray& vendorLib, const QByteArray& parameters,
                StatementObserver observer);
  ~DriverSession();
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;

  const DbxDriverApi& api() const { return api_; }
  QChar quoteChar() const { return QLatin1Char(api_.quoteChar); }
  void noteStatement(const QString& sql) const;

  // The explicit transaction, null when none is active.
  DbxTransaction* explicitTransaction() const { return explicit_; }
  void startExplicit();
  // Commits (commit true) or rolls back the explicit transaction; raises when none is active.
  // The transaction is over even when that fails.
  void endExplicit(bool commit);

  // A transaction for one unit of work: the explicit one when active (owned false), else a
  // new one the caller ends with finishWork (owned true).
  DbxTransaction* beginWork(bool* owned);
  // Commits (success) or rolls back an owned transaction; does nothing for the explicit one.
  // A failed commit raises; a failed rollback is ignored.
  void finishWork(DbxTransaction* transaction, bool owned, bool success);

  // Runs sql with no parameters or result in the work transaction, committing it.
  void executeImmediate(const QString& sql);

  // Raises the exception for a result code other than DBX_OK. An error that reports the
  // attachment lost marks the session broken first.
  void check(int result, const DbxError& error);
  // True once a call failed because the attachment is gone; the session cannot recover.
  bool broken() const { return broken_; }

 private:
  const DbxDriverApi& api_;
  DbxConnection* connection_ = nullptr;
  DbxTransaction* explicit_ = nullptr;
  StatementObserver observer_;
  bool broken_ = false;
};

// The typed exception for a driver failure.
[[noreturn]] void raiseDriverError(const DbxError& error);

// Conversions between driver values and QVariant: null <-> invalid QVariant, integers (scale
// 0) <-> int or qlonglong, scaled integers and doubles -> double, text <-> QString (UTF-8),
// bytes <-> QByteArray, boolean <-> bool.
QVariant toVariant(const DbxValue& value);
// value as a DbxValue; text and bytes point into *storage, which must outlive the result.
DbxValue fromVariant(const QVariant& value, QByteArray* storage);
// The field definition of a described column.
TFieldDef toFieldDef(const DbxColumn& column);

}  // namespace dbx::internal

#endif  // DBX_DRIVER_SESSION_H_
