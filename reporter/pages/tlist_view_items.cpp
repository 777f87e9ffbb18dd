/*
 * Keeps every row of a list page in `items_` and, in `shown_`, the indices of the rows a view
 * sees, so every view row number goes through `shown_`. addRow appends a row and takes its indent
 * from the running group indent. toggleHeader flips a header's expanded flag and recomputes the
 * shown rows with rowsShown. It then reports the change to views as one block of rows inserted or
 * removed right after the header. The table-model methods answer from the shown rows only.
 */
#include "reporter/pages/tlist_view_items.h"

#include <QString>

namespace zentralog {

TListViewItems::TListViewItems(std::vector<PageListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void TListViewItems::addRow(const PageListRow& row) {
  TListViewItemRec item;
  item.cells = row.cells;
  item.icon = row.icon;
  item.header = row.header;
  item.headerText = row.headerText;
  item.headerColourKind = row.headerColourKind;
  item.empty = row.separator;
  item.location = row.location;
  // A separator resets the indent to 0. A header of colour kind 0 indents itself and each plain
  // row after it by one step, up to the next separator or header. Example: separator, kind-0
  // header, row, kind-2 header, row gives indents 0, 1, 1, 0, 0.
  if (row.separator) {
    groupIndent_ = 0;
  } else if (row.header) {
    groupIndent_ = row.headerColourKind == 0 ? 1 : 0;
  }
  item.indentSteps = row.separator ? 0 : groupIndent_;
  const int at = static_cast<int>(shown_.size());
  beginInsertRows(QModelIndex(), at, at);
  items_.push_back(std::move(item));
  shown_.push_back(items_.size() - 1);
  endInsertRows();
}

// Every row under a collapsed header is hidden, up to the next separator; a header inside a
// group (deeper indent) belongs to the header before it.
std::vector<std::size_t> TListViewItems::rowsShown() {
  std::vector<std::size_t> shown;
  // The headers whose group the current row lies in, outermost first.
  std::vector<const TListViewItemRec*> openHeaders;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TListViewItemRec& item = items_[i];
    if (item.empty) {
      openHeaders.clear();
    } else if (item.header) {
      // A header closes every open header at its own indent or deeper, so only shallower headers
      // stay above it. Example: a collapsed header at indent 0 followed by a header at indent 1
      // keeps the first open, and the second is hidden.
      while (!openHeaders.empty() && openHeaders.back()->indentSteps >= item.indentSteps) {
        openHeaders.pop_back();
      }
    }
    // True with no open header. A header is pushed only after this test, so its own flag hides the
    // rows below it but never itself.
    item.visible = std::ranges::all_of(openHeaders, &TListViewItemRec::expanded);
    if (item.visible) {
      shown.push_back(i);
    }
    if (item.header) {
      openHeaders.push_back(&item);
    }
  }
  return shown;
}

bool TListViewItems::toggleHeader(int row, QPoint click, bool mustHitSign, int indentPixels) {
  if (row < 0 || row >= rowCount() || !item(row).header) {
    return false;
  }
  if (mustHitSign) {
    // Example: with indentPixels 16, a click at (20, 5) gives x 4, inside 2 to 12, so the header
    // toggles.
    const int x = click.x() - indentPixels;
    if (x < kSignAreaStart || x > kSignAreaEnd || click.y() < kSignAreaStart ||
        click.y() > kSignAreaEnd) {
      return false;
    }
  }
  TListViewItemRec& header = items_[shown_[row]];
  header.expanded = !header.expanded;
  std::vector<std::size_t> shown = rowsShown();
  // One header changes: the rows that go or come are the ones right after it.
  const int before = static_cast<int>(shown_.size());
  const int after = static_cast<int>(shown.size());
  // Example: 10 rows shown before and 6 after removes view rows row+1 to row+4. Equal counts
  // notify nothing but the header row.
  if (after < before) {
    beginRemoveRows(QModelIndex(), row + 1, row + before - after);
    shown_ = std::move(shown);
    endRemoveRows();
  } else if (after > before) {
    beginInsertRows(QModelIndex(), row + 1, row + after - before);
    shown_ = std::move(shown);
    endInsertRows();
  }
  if (columnCount() > 0) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }
  return true;
}

int TListViewItems::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TListViewItems::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TListViewItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
    return {};
  }
  const TListViewItemRec& row = item(index.row());
  const auto column = static_cast<std::size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      if (row.header) {
        return column == 0 ? QString::fromStdString(row.headerText) : QString();
      }
      // A row with fewer cells than columns shows empty text in the missing columns.
      return column < row.cells.size() ? QString::fromStdString(row.cells[column]) : QString();
    case Qt::TextAlignmentRole:
      return static_cast<int>((columns_[column].rightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TListViewItems::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return {};
  }
  const PageListColumn& column = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(column.title);
  }
  if (role == Qt::TextAlignmentRole) {
    return static_cast<int>((column.rightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignVCenter);
  }
  return {};
}

}  // namespace zentralog
