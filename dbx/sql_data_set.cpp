// The forward-only result set of a statement.
#include "dbx/sql_data_set.h"

#include "dbx/database_error.h"
#include "dbx/driver_cursor.h"
#include "dbx/driver_session.h"
#include "dbx/driver_statement.h"
#include "dbx/sql_connection.h"

namespace dbx {

TSQLDataSet::TSQLDataSet(const QString& name, QObject* parent) : TDataSet(name, parent) {}

TSQLDataSet::~TSQLDataSet() = default;

void TSQLDataSet::setSQLConnection(TSQLConnection* connection) {
  // Closing first releases a cursor living in the old connection's session; the old connection's
  // signals to this dataset are then dropped.
  close();
  if (connection_ != nullptr)
    disconnect(connection_, nullptr, this, nullptr);
  connection_ = connection;
  // The result set lives in the connection's session: close it before the session goes.
  if (connection_ != nullptr) {
    connect(connection_, &TSQLConnection::aboutToDisconnect, this, &TSQLDataSet::close);
  }
}

void TSQLDataSet::setCommandText(const QString& sql) {
  close();
  commandText_ = sql;
}

TSQLConnection& TSQLDataSet::requireConnection() const {
  if (connection_ == nullptr)
    raiseError(QStringLiteral("Missing SQLConnection property"));
  return *connection_;
}

int TSQLDataSet::execSQL() {
  internal::DriverSession& session = requireConnection().session();
  bool owned = false;
  DbxTransaction* transaction = session.beginWork(&owned);
  qint64 rows = 0;
  try {
    // Declared inside the try so its destructor frees the statement before finishWork ends the
    // transaction; owned tells whether that transaction was begun just for this statement.
    internal::DriverStatement statement(session, transaction, commandText_);
    statement.execute();
    rows = statement.rowsAffected();
  } catch (...) {
    session.finishWork(transaction, owned, /*success=*/false);
    throw;
  }
  session.finishWork(transaction, owned, /*success=*/true);
  return int(rows);
}

void TSQLDataSet::doOpen() {
  if (commandText_.isEmpty())
    raiseError(QStringLiteral("No SQL statement available"));
  auto cursor =
      std::make_unique<internal::DriverCursor>(requireConnection().session(), commandText_);
  // A statement returning no columns cannot be opened; when this raises, the local unique_ptr
  // frees the cursor.
  if (cursor->fieldDefs().isEmpty()) {
    raiseError(QStringLiteral("Cursor not returned from Query"));
  }
  columnMap_ = bindFields(cursor->fieldDefs());
  columnsInOrder_ = columnsInOrder(columnMap_, cursor->fieldDefs().size());
  // Taken over only after every check passed, so a failed open leaves cursor_ empty.
  cursor_ = std::move(cursor);
  rowNumber_ = 0;
  fetchRow();
}

void TSQLDataSet::doClose() {
  cursor_.reset();
  values_.clear();
  row_.clear();
  rowNumber_ = 0;
}

void TSQLDataSet::fetchRow() {
  if (cursor_ != nullptr && cursor_->fetch(&row_)) {
    // The fields are the columns in their order (the usual case): the fetched row is the
    // record, taken over without copying its values.
    if (columnsInOrder_) {
      values_ = std::move(row_);
    } else {
      QList<QVariant> values;
      values.reserve(columnMap_.size());
      for (int column : columnMap_)
        values.append(row_.value(column));
      values_ = std::move(values);
    }
    ++rowNumber_;
    setCursorFlags(rowNumber_ == 1, false);
    return;
  }
  values_.clear();
  // rowNumber_ keeps the last row's number, so an empty result (0) is flagged apart from one that
  // ran out after rows; clearing values_ makes fieldValue() yield null.
  setCursorFlags(rowNumber_ == 0, true);
}

void TSQLDataSet::first() {
  // On the first row, or with no row, first() has nothing to go back to and does nothing; once a
  // second row is fetched the first is gone.
  if (rowNumber_ > 1)
    raiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void TSQLDataSet::next() {
  if (!active() || eof())
    return;
  fetchRow();
}

QVariant TSQLDataSet::fieldValue(int column) const {
  checkFieldIndex(column);
  return column < values_.size() ? values_[column] : QVariant();
}

}  // namespace dbx
