// Reading records and writing changes back as generated statements.
#include "dbx/data_set_provider.h"

#include <QRegularExpression>

#include "dbx/database_error.h"
#include "dbx/driver_session.h"
#include "dbx/driver_statement.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_data_set.h"

namespace dbx {
namespace {

// Failure text for a delta whose statement affected no row; it counts as an error but does not
// stop the loop by itself.
const QString kRecordChanged = QStringLiteral("Record not found or changed by another user");
// Failure text for a statement that affected more than one row; applyUpdates rolls back and
// returns as soon as it records it.
const QString kTooManyRecords = QStringLiteral("Update affected more than 1 record.");

// A generated statement and the values bound to its parameters, in order.
struct GeneratedStatement {
  QString sql;
  QList<QVariant> parameters;
};

// Turns one Delta into SQL text plus the values to bind; the table name is quoted once in the
// constructor, each column name each time it is used.
class StatementBuilder {
 public:
  // fields is kept by reference, so the list passed in must outlive the builder; applyUpdates
  // creates and uses both within one call.
  StatementBuilder(const QString& table, const QList<TFieldDef>& fields, QChar quote)
      : table_(quoted(table, quote)), fields_(fields), quote_(quote) {}

  GeneratedStatement build(const TDataSetProvider::Delta& delta) const {
    switch (delta.kind) {
      case TDataSetProvider::UpdateKind::kInsert:
        return insertStatement(delta.current);
      case TDataSetProvider::UpdateKind::kModify:
        return updateStatement(delta);
      case TDataSetProvider::UpdateKind::kDelete:
        break;
    }
    // A delete leaves the switch and reaches this line, giving every kind a return path; it is
    // "delete from" plus the same where clause an update uses, with no set values.
    GeneratedStatement statement{QStringLiteral("delete from ") + table_, {}};
    appendWhere(delta.original, &statement);
    return statement;
  }

 private:
  static QString quoted(const QString& identifier, QChar quote) {
    return quote + identifier + quote;
  }
  QString column(int index) const { return quoted(fields_[index].name, quote_); }

  // Every field is written, in field order, with one "?" per field, and values is bound as given,
  // one value per marker; three fields A, B, C give insert into "T" ("A", "B", "C") values (?, ?,
  // ?).
  GeneratedStatement insertStatement(const QList<QVariant>& values) const {
    QStringList names;
    QStringList markers;
    for (int i = 0; i < fields_.size(); ++i) {
      names << column(i);
      markers << QStringLiteral("?");
    }
    return {QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table_, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
            values};
  }

  // An update setting only the changed fields; empty sql when nothing changed.
  GeneratedStatement updateStatement(const TDataSetProvider::Delta& delta) const {
    // The set values are collected first and the where values appended after them, so the
    // parameter order matches the order of the markers in the text.
    GeneratedStatement statement;
    QStringList assignments;
    for (int i = 0; i < fields_.size(); ++i) {
      // value(i) gives a null QVariant when the list is shorter than fields, so a missing value is
      // treated as null.
      const QVariant& before = delta.original.value(i);
      const QVariant& after = delta.current.value(i);
      // Nullness is compared as well as equality, so a switch between null and a value is written
      // even when == alone would call the two equal.
      if (before.isNull() == after.isNull() && before == after)
        continue;
      assignments << column(i) + QStringLiteral(" = ?");
      statement.parameters << after;
    }
    // An unchanged modify yields empty sql, which applyUpdates skips without running a statement
    // or counting an error.
    if (assignments.isEmpty())
      return {};
    statement.sql = QStringLiteral("update %1 set %2").arg(table_, assignments.join(", "));
    appendWhere(delta.original, &statement);
    return statement;
  }

  // Finds the row by every field as fetched; a null value is tested with "is null".
  void appendWhere(const QList<QVariant>& original, GeneratedStatement* statement) const {
    // Example: original {1, "x", null} gives where "A" = ? and "B" = ? and "C" is null, binding 1
    // and "x"; a null is never bound because "= null" matches no row in SQL.
    QStringList conditions;
    for (int i = 0; i < fields_.size(); ++i) {
      const QVariant& value = original.value(i);
      if (value.isNull()) {
        conditions << column(i) + QStringLiteral(" is null");
      } else {
        conditions << column(i) + QStringLiteral(" = ?");
        statement->parameters << value;
      }
    }
    // Appends to the sql already built, so the head of the statement must be written before this
    // is called.
    statement->sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
  }

  QString table_;
  const QList<TFieldDef>& fields_;
  QChar quote_;
};

// Executes one generated statement and returns the rows it affected.
qint64 runStatement(internal::DriverSession& session, DbxTransaction* transaction,
                    const GeneratedStatement& generated) {
  // One statement is prepared per delta and its parameters are bound by 0-based position, in the
  // order the builder added them.
  internal::DriverStatement statement(session, transaction, generated.sql);
  for (int i = 0; i < generated.parameters.size(); ++i) {
    statement.bind(i, generated.parameters[i]);
  }
  statement.execute();
  // applyUpdates reads this count to tell a missing or changed row (0) from a where clause that
  // matched several rows (more than 1).
  return statement.rowsAffected();
}

}  // namespace

TDataSetProvider::TDataSetProvider(const QString& name, QObject* parent) : QObject(parent) {
  setObjectName(name);
}

TDataSetProvider::Packet TDataSetProvider::getRecords() {
  if (dataSet_ == nullptr) {
    throw EDatabaseError(objectName() + QStringLiteral(": Missing data provider or data packet"));
  }
  // Closing first makes open re-run the command, so the packet holds a fresh fetch even when the
  // dataset was already open.
  dataSet_->close();
  dataSet_->open();
  Packet packet;
  packet.fields = dataSet_->fieldDefs();
  // If reading a row throws, the dataset is closed before the error propagates, so it is closed
  // both when reading fails and when it succeeds.
  try {
    while (!dataSet_->eof()) {
      packet.records.append(dataSet_->currentValues());
      dataSet_->next();
    }
  } catch (...) {
    dataSet_->close();
    throw;
  }
  dataSet_->close();
  return packet;
}

QString TDataSetProvider::tableNameFromSql(const QString& sql) {
  // Matches the first word "from" followed by a double-quoted name (group 1, kept as written) or a
  // bare identifier (group 2); "select * from especs e" gives ESPECS and 'select * from "Lab"'
  // gives Lab.
  static const QRegularExpression from(
      QStringLiteral(R"re(\bfrom\s+(?:"([^"]+)"|([A-Za-z_][A-Za-z0-9_$]*)))re"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = from.match(sql);
  if (!match.hasMatch())
    return QString();
  // An unquoted identifier is stored in upper case.
  return match.captured(1).isEmpty() ? match.captured(2).toUpper() : match.captured(1);
}

TDataSetProvider::ApplyResult TDataSetProvider::applyUpdates(const QList<TFieldDef>& fields,
                                                             const QList<Delta>& deltas,
                                                             int maxErrors) {
  ApplyResult result;
  // errors is sized to deltas up front so errors[i] always lines up with deltas[i], even when the
  // loop stops early; entries never reached stay empty.
  result.errors.resize(deltas.size());
  // Nothing to apply needs no dataset, table name or transaction, so the checks below are skipped.
  if (deltas.isEmpty())
    return result;
  if (dataSet_ == nullptr || dataSet_->sqlConnection() == nullptr) {
    throw EDatabaseError(objectName() + QStringLiteral(": Missing data provider or data packet"));
  }
  const QString table = tableNameFromSql(dataSet_->commandText());
  if (table.isEmpty()) {
    throw EDatabaseError(objectName() + QStringLiteral(": Unable to resolve the table name"));
  }
  internal::DriverSession& session = dataSet_->sqlConnection()->session();
  const StatementBuilder builder(table, fields, session.quoteChar());

  bool owned = false;
  // owned tells whether beginWork started a transaction of its own; when it is false the
  // statements run inside the connection's explicit transaction.
  DbxTransaction* transaction = session.beginWork(&owned);
  // An owned transaction is finished as failed; otherwise the explicit transaction is ended
  // without commit. In both cases rolledBack is set.
  const auto rollBack = [&] {
    result.rolledBack = true;
    if (owned) {
      session.finishWork(transaction, owned, /*success=*/false);
    } else {
      session.endExplicit(/*commit=*/false);
    }
  };
  for (int i = 0; i < deltas.size(); ++i) {
    const GeneratedStatement statement = builder.build(deltas[i]);
    if (statement.sql.isEmpty())
      continue;
    try {
      const qint64 rows = runStatement(session, transaction, statement);
      // More than one row means the where clause did not single out the record, so the whole batch
      // is abandoned whatever maxErrors allows.
      if (rows > 1) {
        result.errors[i] = kTooManyRecords;
        ++result.errorCount;
        rollBack();
        return result;
      }
      if (rows == 0)
        result.errors[i] = kRecordChanged;
    } catch (const EDatabaseError& error) {
      // A database error from one statement becomes that delta's failure text and is counted like
      // a zero-row result.
      result.errors[i] = error.message();
    }
    if (result.errors[i].isEmpty())
      continue;
    ++result.errorCount;
    // Example: maxErrors 0 rolls back at the first failure, 2 tolerates two and rolls back at the
    // third, and -1 never stops here.
    if (maxErrors >= 0 && result.errorCount > maxErrors) {
      rollBack();
      return result;
    }
  }
  // Reached when the limit was never exceeded, so the work is committed even though some errors
  // entries may be non-empty.
  session.finishWork(transaction, owned, /*success=*/true);
  return result;
}

}  // namespace dbx
