// The in-memory cache of a provider's records with a change log.
#ifndef DBX_CLIENT_DATA_SET_H_
#define DBX_CLIENT_DATA_SET_H_

#include <QList>
#include <QString>
#include <QVariant>

#include "dbx/data_set.h"

namespace dbx {

class TDataSetProvider;

enum class UpdateStatus { kUnmodified, kModified, kInserted, kDeleted };

// The cached list (`Especificacoes`). open() fetches every record through the provider.
// insert() fires BeforeInsert, adds an empty record before the current one, enters insert
// mode and fires AfterInsert; edit() enters edit mode; post() keeps the change in the change
// log and fires AfterPost; cancel() drops the edit or the new record; deleteRecord() logs the
// deletion and fires AfterDelete. Moving the cursor, inserting, applying and refreshing post a
// pending edit first; edit() on an empty list inserts. applyUpdates() sends the change log
// through the provider; refresh() re-fetches and keeps the position number. An exception of an
// event handler leaves the call that fired it. Closing drops every pending change.
// Errors: "<name>: Dataset not in edit or insert mode" (post outside edit/insert),
// "<name>: Must apply updates before refreshing data" (refresh with pending changes).
class TClientDataSet : public TDataSet {
  Q_OBJECT

 public:
  explicit TClientDataSet(const QString& name, QObject* parent = nullptr);
  ~TClientDataSet() override;

  void setProvider(TDataSetProvider* provider) { provider_ = provider; }
  TDataSetProvider* provider() const { return provider_; }

  // Applies the change log; returns the number of changes that failed. Written changes leave
  // the log; failed ones stay pending with their error text. maxErrors -1: no limit.
  int applyUpdates(int maxErrors);
  // Drops every pending change, a pending edit included: inserted records leave the list,
  // changed ones take their fetched values back, deleted ones come back at the end. The
  // cursor keeps its position number (the last record when the list got shorter).
  void cancelUpdates();
  // Re-fetches every record and moves to the same 1-based position number (the last record
  // when the list got shorter).
  void refresh();
  // Records with a pending change.
  int changeCount() const;

  // Change state and last apply error of the current record.
  UpdateStatus updateStatus() const;
  QString updateErrorText() const;

  // TDataSet:
  void first() override;
  void next() override;
  void last();
  int recNo() const override { return current_ + 1; }
  int recordCount() const override { return int(records_.size()); }
  QVariant fieldValue(int column) const override;
  void setFieldValue(int column, const QVariant& value) override;
  QVariant recordValue(int row, int column) const override;
  void insert() override;
  void edit() override;
  void post() override;
  void cancel() override;
  void deleteRecord() override;
  void moveTo(int row) override;

 protected:
  void doOpen() override;
  void doClose() override;

 private:
  struct Record {
    QList<QVariant> values;
    QList<QVariant> original;
    UpdateStatus status = UpdateStatus::kUnmodified;
    QString error;
    int logOrder = 0;
  };

  void load();
  void checkBrowseMode();
  void updateCursorFlags();
  Record& currentRecord();

  TDataSetProvider* provider_ = nullptr;
  QList<Record> records_;
  QList<Record> deleted_;
  QList<QVariant> beforeEdit_;
  int current_ = -1;
  int nextLogOrder_ = 1;
};

}  // namespace dbx

#endif  // DBX_CLIENT_DATA_SET_H_
