// A forward-only result set of one statement on a connection.
#ifndef DBX_SQL_DATA_SET_H_
#define DBX_SQL_DATA_SET_H_

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

#include "dbx/data_set.h"
#include "dbx/sql_connection.h"

namespace dbx {

namespace internal {
class DriverCursor;
}

// The fetching statement (`SQLDS_Espec`): open() prepares and executes the command text and
// fetches the first row; next() fetches the following one. Read only. Keeps one record at a
// time (recordCount() is -1). Runs in the connection's explicit transaction when one is
// active, otherwise in its own, committed when the dataset closes.
class TSQLDataSet : public TDataSet {
  Q_OBJECT

 public:
  explicit TSQLDataSet(const QString& name, QObject* parent = nullptr);
  ~TSQLDataSet() override;

  void setSQLConnection(TSQLConnection* connection);
  TSQLConnection* sqlConnection() const { return connection_.data(); }
  // Replacing the statement closes the dataset and discards any previous result.
  void setCommandText(const QString& sql);
  QString commandText() const { return commandText_; }

  // Runs the command text as a statement without result; returns the rows it affected.
  // Raises ESQLDatabaseError when the database rejects it.
  int execSQL();

  // TDataSet:
  void first() override;
  void next() override;
  int recNo() const override { return eof() && rowNumber_ == 0 ? 0 : rowNumber_; }
  int recordCount() const override { return -1; }
  QVariant fieldValue(int column) const override;
  // The whole current record, in field order.
  const QList<QVariant>& currentValues() const { return values_; }

 protected:
  void doOpen() override;
  void doClose() override;

 private:
  void fetchRow();
  TSQLConnection& requireConnection() const;

  QPointer<TSQLConnection> connection_;
  QString commandText_;
  std::unique_ptr<internal::DriverCursor> cursor_;
  QList<int> columnMap_;
  bool columnsInOrder_ = false;
  QList<QVariant> row_;
  QList<QVariant> values_;
  int rowNumber_ = 0;
};

}  // namespace dbx

#endif  // DBX_SQL_DATA_SET_H_
