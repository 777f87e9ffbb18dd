// Driver connection, transactions and value conversion.
#include "dbx/driver_session.h"

#include <cmath>

#include "dbx/database_error.h"

namespace dbx::internal {

// Database errors keep their SQL and gds codes, client errors become load errors, and every other
// code becomes a plain EDatabaseError.
void raiseDriverError(const DbxError& error) {
  const QString message = QString::fromUtf8(error.message);
  switch (error.code) {
    case DBX_ERROR_DATABASE:
      throw ESQLDatabaseError(message, error.sqlCode, error.gdsCode);
    case DBX_ERROR_CLIENT:
      throw EDriverLoadError(message);
    default:
      throw EDatabaseError(message);
  }
}

DriverSession::DriverSession(const DbxDriverApi& api, const QByteArray& vendorLib,
                             const QByteArray& parameters, StatementObserver observer)
    : api_(api), observer_(std::move(observer)) {
  DbxError error{};
  // On failure check throws out of the constructor, so the destructor never runs for a session
  // that did not connect.
  check(api_.connect(vendorLib.constData(), parameters.constData(), &connection_, &error), error);
}

DriverSession::~DriverSession() {
  // An explicit transaction still open at destruction is rolled back with its error ignored,
  // before the connection is dropped.
  if (explicit_ != nullptr) {
    DbxError ignored{};
    api_.rollback(explicit_, &ignored);
  }
  api_.disconnect(connection_);
}

void DriverSession::noteStatement(const QString& sql) const {
  if (observer_)
    observer_(sql);
}

void DriverSession::check(int result, const DbxError& error) {
  if (result == DBX_OK)
    return;
  // Set before raising, so broken() already reports true inside the handler that catches the
  // exception.
  if (error.connectionLost != 0)
    broken_ = true;
  raiseDriverError(error);
}

void DriverSession::startExplicit() {
  if (explicit_ != nullptr)
    throw EDatabaseError(QStringLiteral("Transaction already active"));
  DbxError error{};
  check(api_.startTransaction(connection_, &explicit_, &error), error);
}

void DriverSession::endExplicit(bool commit) {
  if (explicit_ == nullptr)
    throw EDatabaseError(QStringLiteral("No transaction active"));
  // explicit_ is cleared before the commit or rollback, so even a failure leaves no active
  // transaction and a later startExplicit can begin a new one.
  DbxTransaction* transaction = explicit_;
  explicit_ = nullptr;
  DbxError error{};
  check(commit ? api_.commit(transaction, &error) : api_.rollback(transaction, &error), error);
}

DbxTransaction* DriverSession::beginWork(bool* owned) {
  *owned = explicit_ == nullptr;
  if (!*owned)
    return explicit_;
  DbxTransaction* transaction = nullptr;
  DbxError error{};
  check(api_.startTransaction(connection_, &transaction, &error), error);
  return transaction;
}

void DriverSession::finishWork(DbxTransaction* transaction, bool owned, bool success) {
  if (!owned)
    return;
  DbxError error{};
  if (success) {
    check(api_.commit(transaction, &error), error);
  } else {
    // The rollback result is dropped so that its failure never replaces the error that made the
    // work fail.
    api_.rollback(transaction, &error);
  }
}

void DriverSession::executeImmediate(const QString& sql) {
  noteStatement(sql);
  bool owned = false;
  DbxTransaction* transaction = beginWork(&owned);
  DbxError error{};
  const int result = api_.executeImmediate(transaction, sql.toUtf8().constData(), &error);
  // The work is finished before check so an owned transaction is committed on success or rolled
  // back on failure first; check then raises the statement's own error.
  finishWork(transaction, owned, result == DBX_OK);
  check(result, error);
}

QVariant toVariant(const DbxValue& value) {
  switch (value.type) {
    case DBX_TYPE_INTEGER:
      // A negative scale yields a double: integerValue 12345 with scale -2 becomes 12345 * 0.01 =
      // 123.45. A positive scale falls through and is returned unscaled.
      if (value.scale < 0) {
        return double(value.integerValue) * std::pow(10.0, value.scale);
      }
      // Values inside the 32-bit range become int, e.g. 5 -> int, while 3000000000 -> qlonglong.
      if (value.integerValue >= INT32_MIN && value.integerValue <= INT32_MAX) {
        return int(value.integerValue);
      }
      return qlonglong(value.integerValue);
    case DBX_TYPE_DOUBLE:
      return value.doubleValue;
    case DBX_TYPE_TEXT:
      return QString::fromUtf8(value.data, qsizetype(value.length));
    case DBX_TYPE_BINARY:
      return QByteArray(value.data, qsizetype(value.length));
    case DBX_TYPE_BOOLEAN:
      return value.integerValue != 0;
    default:
      return QVariant();
  }
}

DbxValue fromVariant(const QVariant& value, QByteArray* storage) {
  DbxValue converted{};
  if (value.isNull())
    return converted;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    // ULongLong is not listed here, so it reaches the default branch and is sent as text.
    case QMetaType::Short:
    case QMetaType::UShort:
      converted.type = DBX_TYPE_INTEGER;
      converted.integerValue = value.toLongLong();
      return converted;
    case QMetaType::Bool:
      converted.type = DBX_TYPE_BOOLEAN;
      converted.integerValue = value.toBool() ? 1 : 0;
      return converted;
    case QMetaType::Double:
    case QMetaType::Float:
      converted.type = DBX_TYPE_DOUBLE;
      converted.doubleValue = value.toDouble();
      return converted;
    case QMetaType::QByteArray:
      *storage = value.toByteArray();
      converted.type = DBX_TYPE_BINARY;
      break;
    default:
      *storage = value.toString().toUtf8();
      converted.type = DBX_TYPE_TEXT;
      break;
  }
  // Text and bytes point into *storage rather than into the QVariant, so the caller's storage must
  // live until the driver has used the value.
  converted.data = storage->constData();
  converted.length = size_t(storage->size());
  return converted;
}

TFieldDef toFieldDef(const DbxColumn& column) {
  TFieldDef def;
  def.name = QString::fromUtf8(column.name);
  def.required = column.nullable == 0;
  switch (column.type) {
    case DBX_TYPE_INTEGER:
      // Scaled integers become kFloat to agree with toVariant, which returns them as doubles.
      def.type = column.scale < 0 ? FieldType::kFloat : FieldType::kInteger;
      break;
    case DBX_TYPE_DOUBLE:
      def.type = FieldType::kFloat;
      break;
    case DBX_TYPE_BOOLEAN:
      def.type = FieldType::kBoolean;
      break;
    case DBX_TYPE_BINARY:
      def.type = FieldType::kBytes;
      break;
    default:
      def.type = FieldType::kString;
      // Only string fields, that is text and any unlisted type, carry a size.
      def.size = column.size;
      break;
  }
  return def;
}

}  // namespace dbx::internal
