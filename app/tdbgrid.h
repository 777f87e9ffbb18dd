// The read-only grid that shows a data source's records.
#ifndef APP_TDBGRID_H_
#define APP_TDBGRID_H_

#include <QString>
#include <QTableView>

namespace dbx {
class DataSetTableModel;
class TDataSource;
}  // namespace dbx

// A table view over a data source. Its current row and the dataset's cursor move together.
// Nothing is edited in the grid itself.
class TDBGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TDBGrid(QWidget* parent = nullptr);

  // Shows `source`'s dataset; call once.
  void setDataSource(dbx::TDataSource& source);
  // Adds the column of `fieldName`, titled `title`, `width` pixels wide. Columns appear in the
  // order they were added.
  void addColumn(const QString& fieldName, const QString& title, int width);

 private:
  void applyColumnWidths();
  void followDataSet(int row);
  void moveDataSet(const QModelIndex& current);

  struct Column {
    QString fieldName;
    QString title;
    int width;
  };
  QList<Column> columns_;
  dbx::DataSetTableModel* model_ = nullptr;
};

#endif  // APP_TDBGRID_H_
