// Qt table model over the records of a dataset.
#ifndef DBX_DATA_SET_TABLE_MODEL_H_
#define DBX_DATA_SET_TABLE_MODEL_H_

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace dbx {

class TDataSet;
class TDataSource;

// Rows are the records of the data source's dataset (a cached dataset; a forward-only one
// shows no rows), columns its fields or the ones chosen with setColumns. Read only. The
// current row follows the dataset's cursor (currentRowChanged) and setCurrentRow moves the
// cursor, so a QTableView's selection and the dataset stay together. A dataset error raised by
// setCurrentRow (posting a pending edit) is caught and reported through moveFailed.
class DataSetTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit DataSetTableModel(TDataSource* source, QObject* parent = nullptr);

  // Fields shown, by name, in order; empty (the default) shows every field.
  void setColumns(const QStringList& fieldNames);
  // Title of a column (defaults to the field name).
  void setColumnTitle(int column, const QString& title);

  // 0-based current row, -1 when there is none.
  int currentRow() const;
  // Moves the dataset's cursor to row; does nothing for the current row or one out of range.
  void setCurrentRow(int row);

  // QAbstractTableModel:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void currentRowChanged(int row);
  // setCurrentRow failed with message (the dataset's error text).
  void moveFailed(const QString& message);

 private:
  void resetColumns();
  // The source's dataset; null when there is no source or no dataset.
  TDataSet* sourceDataSet() const;
  int fieldOf(int column) const;

  QPointer<TDataSource> source_;
  QStringList columnNames_;
  QList<int> fieldIndexes_;
  QList<QString> titles_;
  int rows_ = 0;
  bool resetting_ = false;
};

}  // namespace dbx

#endif  // DBX_DATA_SET_TABLE_MODEL_H_
