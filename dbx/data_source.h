// Binding of a dataset to views and data-bound controls.
#ifndef DBX_DATA_SOURCE_H_
#define DBX_DATA_SOURCE_H_

#include <QObject>
#include <QPointer>

#include "dbx/data_set.h"
#include "dbx/data_set_observer.h"

namespace dbx {

// `DS_Espec`: turns the dataset's notifications into Qt signals for the table model and the
// field links. Signals are emitted synchronously from inside the dataset call that caused
// them; receivers must not throw. Forgets the dataset when it is destroyed.
class TDataSource : public QObject, private DataSetObserver {
  Q_OBJECT

 public:
  explicit TDataSource(const QString& name, QObject* parent = nullptr);
  ~TDataSource() override;

  void setDataSet(TDataSet* dataSet);
  TDataSet* dataSet() const { return dataSet_; }

 signals:
  // The dataset is about to open, close or re-fetch (always followed by dataSetChanged).
  void dataSetAboutToChange();
  // The dataset opened, closed or re-fetched (or another dataset was set).
  void dataSetChanged();
  // Field fieldIndex (-1: every field) of the current record changed.
  void recordChanged(int fieldIndex);
  // The current record moved to 0-based row (-1: none).
  void currentRowChanged(int row);
  void stateChanged();
  // A record is about to appear at / vanish from row (followed by rowInserted / rowRemoved).
  void rowAboutToBeInserted(int row);
  void rowAboutToBeRemoved(int row);
  void rowInserted(int row);
  void rowRemoved(int row);

 private:
  void dataSetEvent(TDataSet& dataSet, DataEventKind kind, int info) override;

  QPointer<TDataSet> dataSet_;
};

}  // namespace dbx

#endif  // DBX_DATA_SOURCE_H_
