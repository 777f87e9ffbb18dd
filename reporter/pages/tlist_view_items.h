// The rows of an owner-drawn list page: plain rows, thread headers that collapse and expand
// their group, and the empty separators between groups. The model holds every row and
// offers the rows shown; a collapsed header removes the rows of its group from the list.
#ifndef REPORTER_PAGES_TLIST_VIEW_ITEMS_H_
#define REPORTER_PAGES_TLIST_VIEW_ITEMS_H_

#include <QAbstractTableModel>
#include <QPoint>
#include <vector>

#include "reporter/pages/report_pages_data.h"

namespace zentralog {

struct TListViewItemRec {
  std::vector<std::string> cells;
  ListIcon icon = ListIcon::kNone;
  bool header = false;
  std::string headerText;
  std::uint8_t headerColourKind = 0;
  int indentSteps = 0;
  bool expanded = true;
  bool visible = true;
  bool empty = false;  // a separator
  SourceLocation location;
};

// The sign of a header answers clicks from 2 to 12 pixels right of the header's indent and
// from 2 to 12 pixels below the row's top.
inline constexpr int kSignAreaStart = 2;
inline constexpr int kSignAreaEnd = 12;

class TListViewItems final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TListViewItems(std::vector<PageListColumn> columns, QObject* parent = nullptr);

  // Appends a row, shown. A header of colour kind 0 (a creator's stack copy) is indented one
  // step, and so are the rows of its group.
  void addRow(const PageListRow& row);

  // The row shown at `row`.
  const TListViewItemRec& item(int row) const { return items_[shown_[row]]; }
  int indentSteps(int row) const { return item(row).indentSteps; }

  // Toggles the header shown at `row`: collapsing removes the rows after it up to the next
  // separator, expanding shows them again (the rows of a collapsed header inside stay
  // hidden). With `mustHitSign` only a click into the sign area counts; `click` is relative
  // to the row's top left and `indentPixels` is the row's indent. False when nothing was
  // toggled (not a header, or the click missed the sign).
  bool toggleHeader(int row, QPoint click, bool mustHitSign, int indentPixels);

  // QAbstractTableModel: column texts as DisplayRole (a header's text in column 0), the
  // columns' alignment, and their titles as header data.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<std::size_t> rowsShown();

  std::vector<PageListColumn> columns_;
  std::vector<TListViewItemRec> items_;
  std::vector<std::size_t> shown_;
  int groupIndent_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_TLIST_VIEW_ITEMS_H_
