/*
 * Puts a dataset into a QTableView through a DataSetTableModel and keeps the view's current row
 * and the dataset's cursor in step in both directions. `followDataSet` moves the selection when
 * the model reports a new cursor row or a reset, and `moveDataSet` moves the cursor when the user
 * picks a row. Columns must be added before `setDataSource`, which copies their fields and titles
 * into the model.
 */
#include "tdbgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "dbx/data_set_table_model.h"
#include "dbx/database_error.h"
#include "tapplication.h"

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TDBGrid::addColumn(const QString& fieldName, const QString& title, int width) {
  columns_.append({fieldName, title, width});
}

void TDBGrid::setDataSource(dbx::TDataSource& source) {
  // The model is a child of the grid and lives as long as the grid does.
  model_ = new dbx::DataSetTableModel(&source, this);
  QStringList fieldNames;
  for (const Column& column : columns_)
    fieldNames.append(column.fieldName);
  model_->setColumns(fieldNames);
  for (int i = 0; i < columns_.size(); ++i)
    model_->setColumnTitle(i, columns_[i].title);
  setModel(model_);
  applyColumnWidths();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

  connect(model_, &dbx::DataSetTableModel::currentRowChanged, this, &TDBGrid::followDataSet);
  // After a reset (a re-read or a reopened dataset), the designed widths are applied again and the
  // selection is moved back onto the cursor's row.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    applyColumnWidths();
    followDataSet(model_->currentRow());
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TDBGrid::moveDataSet);
  // The model reports a failed move as a message; it is raised again here so that it takes
  // the route of every other uncaught error.
  connect(model_, &dbx::DataSetTableModel::moveFailed, this, [this](const QString& message) {
    try {
      throw dbx::EDatabaseError(message);
    } catch (...) {
      Application->HandleException(this);
    }
  });
  // Places the selection on the cursor's row as soon as the data is shown.
  followDataSet(model_->currentRow());
}

void TDBGrid::applyColumnWidths() {
  for (int i = 0; i < columns_.size(); ++i)
    setColumnWidth(i, columns_[i].width);
}

void TDBGrid::followDataSet(int row) {
  if (row < 0) {
    selectionModel()->clearCurrentIndex();
    clearSelection();
    return;
  }
  // Keeps the column the user was in. With no current index, column() is -1, so column 0 is used.
  const int column = std::max(currentIndex().column(), 0);
  const QModelIndex index = model_->index(row, column);
  // When the selection is already on that index, nothing is set, so no selection change travels
  // back into the model.
  if (index == currentIndex())
    return;
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void TDBGrid::moveDataSet(const QModelIndex& current) {
  // An invalid index, as after clearCurrentIndex, leaves the cursor where it is.
  if (current.isValid())
    model_->setCurrentRow(current.row());
}
