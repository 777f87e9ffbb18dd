// Prepared statements over the driver's function table.
#include "dbx/driver_statement.h"

#include "dbx/driver_session.h"

namespace dbx::internal {

DriverStatement::DriverStatement(DriverSession& session, DbxTransaction* transaction,
                                 const QString& sql)
    : session_(session) {
  // The observer sees the SQL before the prepare, so it is reported even when the prepare fails.
  session_.noteStatement(sql);
  DbxError error{};
  session_.check(session_.api().prepare(transaction, sql.toUtf8().constData(), &statement_, &error),
                 error);
}

DriverStatement::~DriverStatement() {
  // Only reached for a statement whose prepare succeeded, since a throwing constructor skips the
  // destructor.
  session_.api().freeStatement(statement_);
}

QList<TFieldDef> DriverStatement::fieldDefs() const {
  QList<TFieldDef> defs;
  const int count = columnCount();
  defs.reserve(count);
  for (int i = 0; i < count; ++i) {
    DbxColumn column{};
    DbxError error{};
    // Each column is described by its own driver call; the first failure raises and no partial
    // list is returned.
    session_.check(session_.api().describeColumn(statement_, i, &column, &error), error);
    defs.append(toFieldDef(column));
  }
  return defs;
}

int DriverStatement::columnCount() const {
  return session_.api().columnCount(statement_);
}

void DriverStatement::bind(int index, const QVariant& value) {
  // storage holds the text or bytes that converted points to, and lives only until bind returns.
  QByteArray storage;
  const DbxValue converted = fromVariant(value, &storage);
  DbxError error{};
  session_.check(session_.api().bindParameter(statement_, index, &converted, &error), error);
}

void DriverStatement::execute() {
  DbxError error{};
  session_.check(session_.api().execute(statement_, &error), error);
}

qint64 DriverStatement::rowsAffected() {
  int64_t rows = 0;
  DbxError error{};
  session_.check(session_.api().rowsAffected(statement_, &rows, &error), error);
  return rows;
}

bool DriverStatement::fetch(QList<QVariant>* values) {
  const DbxDriverApi& api = session_.api();
  int hasRow = 0;
  DbxError error{};
  session_.check(api.fetch(statement_, &hasRow, &error), error);
  // At the end of the result values is left untouched.
  if (hasRow == 0)
    return false;
  const int count = api.columnCount(statement_);
  // A new list each row: the caller may keep the previous one (a cache does), and writing
  // into a shared list would first copy every value of it.
  QList<QVariant> row;
  row.reserve(count);
  for (int i = 0; i < count; ++i) {
    DbxValue value{};
    // The error object is reused for each column; check raises at the first failing column, so
    // values still holds the previous row.
    session_.check(api.columnValue(statement_, i, &value, &error), error);
    row.append(toVariant(value));
  }
  *values = std::move(row);
  return true;
}

}  // namespace dbx::internal
