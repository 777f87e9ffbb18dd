// An owner-drawn list page: the rows of a TListViewItems in report view, with the page's
// colours, icons and header signs, full-row single selection, collapsing thread groups and
// the column widths kept between dialogs.
#ifndef REPORTER_PAGES_REPORT_LIST_VIEW_H_
#define REPORTER_PAGES_REPORT_LIST_VIEW_H_

#include <QFont>
#include <QTreeView>

#include "reporter/pages/list_images.h"
#include "reporter/pages/report_pages_data.h"

namespace zentralog {

class ColumnWidths;
class TListViewItems;

class ReportListView final : public QTreeView {
  Q_OBJECT

 public:
  // Shows `list` in the list font `font` (headers in its bold form). The column widths come
  // from `widths` and go back to it when the view is destroyed; `widths` must outlive the
  // view.
  ReportListView(const PageList& list, const QFont& font, ColumnWidths& widths,
                 QWidget* parent = nullptr);
  ~ReportListView() override;

  TListViewItems& items() const { return *items_; }
  // The width of one indent step: the shortest run of blanks at least 14 pixels wide.
  int indentStep() const { return indentStep_; }
  // Toggles the header row `row` (see TListViewItems::toggleHeader) with redrawing
  // suspended meanwhile.
  bool toggleHeader(int row, QPoint click, bool mustHitSign);

 signals:
  // A row with a line was activated.
  void locationActivated(const zentralog::SourceLocation& location);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void activate(const QModelIndex& index);
  void drawHeaderRow(QPainter& painter, const QRect& rect, int row) const;
  void drawPlainRow(QPainter& painter, const QRect& rect, int row) const;

  TListViewItems* items_;
  ColumnWidths& widths_;
  TColumnSet columnSet_;
  QFont font_;
  QFont headerFont_;
  ListImages images_;
  int indentStep_;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_REPORT_LIST_VIEW_H_
