// Table model over a dataset's records.
#include "dbx/data_set_table_model.h"

#include "dbx/data_set.h"
#include "dbx/data_source.h"
#include "dbx/database_error.h"

namespace dbx {

// Each dataset notification is matched to the model's begin/end call; rows_ is kept in step by
// hand and re-read from the dataset only in resetColumns.
DataSetTableModel::DataSetTableModel(TDataSource* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
  connect(source, &TDataSource::dataSetAboutToChange, this, [this] {
    // A second dataSetAboutToChange before dataSetChanged is ignored, so every beginResetModel is
    // matched by exactly one endResetModel.
    if (resetting_)
      return;
    resetting_ = true;
    beginResetModel();
  });
  connect(source, &TDataSource::dataSetChanged, this, [this] {
    // A dataSetChanged with no warning before it still opens a reset, so endResetModel always has
    // a matching begin.
    if (!resetting_)
      beginResetModel();
    // Columns and the row count are recomputed between begin and end, and the current row is
    // announced again because after a reopen the cursor may be on any row.
    resetColumns();
    resetting_ = false;
    endResetModel();
    emit currentRowChanged(currentRow());
  });
  connect(source, &TDataSource::recordChanged, this, [this](int) {
    const int row = currentRow();
    // Only the current record changes in place, so the whole current row is reported changed
    // across every column, whichever field the info names.
    if (row < 0 || row >= rows_ || fieldIndexes_.isEmpty())
      return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
  });
  connect(source, &TDataSource::rowAboutToBeInserted, this,
          [this](int row) { beginInsertRows(QModelIndex(), row, row); });
  connect(source, &TDataSource::rowInserted, this, [this](int) {
    // rows_ grows only after the dataset has added the record, between beginInsertRows and
    // endInsertRows, so views read the new count when the insert ends.
    ++rows_;
    endInsertRows();
  });
  connect(source, &TDataSource::rowAboutToBeRemoved, this,
          [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
  connect(source, &TDataSource::rowRemoved, this, [this](int) {
    --rows_;
    endRemoveRows();
  });
  connect(source, &TDataSource::currentRowChanged, this, &DataSetTableModel::currentRowChanged);
  resetColumns();
}

void DataSetTableModel::setColumns(const QStringList& fieldNames) {
  // Choosing columns drops every custom title, because the column numbers they were set for no
  // longer mean the same fields.
  beginResetModel();
  columnNames_ = fieldNames;
  titles_.clear();
  resetColumns();
  endResetModel();
}

void DataSetTableModel::setColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= columnCount())
    return;
  // titles_ grows only up to the highest titled column; untitled columns hold empty strings.
  if (titles_.size() <= column)
    titles_.resize(column + 1);
  titles_[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetTableModel::resetColumns() {
  fieldIndexes_.clear();
  TDataSet* dataSet = sourceDataSet();
  // A negative recordCount is clamped to zero rows, and an inactive dataset shows none.
  rows_ = dataSet != nullptr && dataSet->active() ? std::max(dataSet->recordCount(), 0) : 0;
  if (dataSet == nullptr)
    return;
  if (columnNames_.isEmpty()) {
    for (int i = 0; i < dataSet->fieldCount(); ++i)
      fieldIndexes_.append(i);
    return;
  }
  // Whatever fieldIndex returns is stored as is; a negative index makes data and headerData's
  // field lookup give nothing for that column.
  for (const QString& name : columnNames_)
    fieldIndexes_.append(dataSet->fieldIndex(name));
}

TDataSet* DataSetTableModel::sourceDataSet() const {
  return source_ != nullptr ? source_->dataSet() : nullptr;
}

int DataSetTableModel::fieldOf(int column) const {
  return fieldIndexes_.value(column, -1);
}

int DataSetTableModel::currentRow() const {
  TDataSet* dataSet = sourceDataSet();
  if (dataSet == nullptr || !dataSet->active() || rows_ == 0)
    return -1;
  // recNo counts from 1, so subtracting 1 gives the model's 0-based row.
  return dataSet->recNo() - 1;
}

void DataSetTableModel::setCurrentRow(int row) {
  TDataSet* dataSet = sourceDataSet();
  // The current row is rejected too, so clicking it never calls moveTo.
  if (dataSet == nullptr || row < 0 || row >= rows_ || row == currentRow())
    return;
  try {
    // A failed move is reported through moveFailed instead of propagating into the view that
    // called setCurrentRow.
    dataSet->moveTo(row);
  } catch (const EDatabaseError& error) {
    emit moveFailed(error.message());
  }
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
  // With chosen columns the count follows the chosen names, including names the dataset does not
  // have.
  return parent.isValid()
             ? 0
             : int(columnNames_.isEmpty() ? fieldIndexes_.size() : columnNames_.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  TDataSet* dataSet = sourceDataSet();
  const int field = fieldOf(index.column());
  if (dataSet == nullptr || field < 0)
    return QVariant();
  // Any record is read by its row number, not only the current one.
  return dataSet->recordValue(index.row(), field);
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Vertical)
    return section + 1;
  if (section < 0 || section >= columnCount())
    return QVariant();
  // A title set with setColumnTitle wins, then the chosen column name, then the dataset's field
  // name.
  if (!titles_.value(section).isEmpty())
    return titles_[section];
  if (!columnNames_.isEmpty())
    return columnNames_[section];
  TDataSet* dataSet = sourceDataSet();
  const int field = fieldOf(section);
  return dataSet != nullptr && field >= 0 ? dataSet->fieldDefs()[field].name : QVariant();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const {
  // ItemIsEditable is never set, so views never start editing a cell.
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace dbx
