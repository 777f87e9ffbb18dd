// Reads a fetching statement into a record packet and writes a cache's changes back as SQL.
#ifndef DBX_DATA_SET_PROVIDER_H_
#define DBX_DATA_SET_PROVIDER_H_

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include "dbx/field_def.h"

namespace dbx {

class TSQLDataSet;

// The provider (`DSP_Espec`). getRecords() opens its TSQLDataSet, reads every row and closes
// it. applyUpdates() writes changes to the table named in the from clause of the dataset's
// command text, all in one transaction (the connection's explicit one when active):
//  - insert: insert into "T" ("A", "B", "C") values (?, ?, ?) with every field, in order;
//  - modify: update "T" set "B" = ? where "A" = ? and "B" = ? and "C" is null, setting only
//    the changed fields and finding the row by all its fields as fetched;
//  - delete: delete from "T" where ... with the same where clause.
// Identifiers are quoted with the driver's quote character and values are bound parameters.
// A statement that affects no row fails its change with "Record not found or changed by
// another user"; one that affects more than one rolls everything back and stops with "Update
// affected more than 1 record.". Failures are reported in the result, never raised, except
// that a lost connection while starting or ending the transaction raises ESQLDatabaseError.
class TDataSetProvider : public QObject {
  Q_OBJECT

 public:
  enum class UpdateKind { kInsert, kModify, kDelete };

  // One pending change of a cache record. original holds the values as fetched (unused for
  // an insert), current the values to write (unused for a delete).
  struct Delta {
    UpdateKind kind = UpdateKind::kModify;
    QList<QVariant> original;
    QList<QVariant> current;
  };

  // Every record of the statement with its field definitions.
  struct Packet {
    QList<TFieldDef> fields;
    QList<QList<QVariant>> records;
  };

  // Outcome of applyUpdates: errors[i] is the failure text of deltas[i], empty when written.
  // When rolledBack is true nothing was written and every delta is still pending.
  struct ApplyResult {
    QList<QString> errors;
    int errorCount = 0;
    bool rolledBack = false;
  };

  explicit TDataSetProvider(const QString& name, QObject* parent = nullptr);

  void setDataSet(TSQLDataSet* dataSet) { dataSet_ = dataSet; }
  TSQLDataSet* dataSet() const { return dataSet_; }

  // Raises EDatabaseError without a dataset and ESQLDatabaseError when the statement fails.
  Packet getRecords();

  // Applies deltas (field order of fields) in order. maxErrors -1 means no limit: the
  // transaction is committed even when some changes failed. With maxErrors >= 0, more
  // failures than that roll the transaction back.
  ApplyResult applyUpdates(const QList<TFieldDef>& fields, const QList<Delta>& deltas,
                           int maxErrors);

  // Table named after the first "from" of a select statement text, "" when there is none.
  static QString tableNameFromSql(const QString& sql);

 private:
  TSQLDataSet* dataSet_ = nullptr;
};

}  // namespace dbx

#endif  // DBX_DATA_SET_PROVIDER_H_
