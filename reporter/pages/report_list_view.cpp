/*
 * Shows one page list as a flat tree view whose rows are painted by hand. The rows live in a
 * TListViewItems model filled once in the constructor, and header rows are opened or shut through
 * that model. Each row is indented by its indent steps times a width derived from the font. Column
 * widths are loaded from the ColumnWidths store at construction and stored back in the destructor,
 * so the store must outlive the view. Activating a plain row with a nonzero line emits
 * locationActivated.
 */
#include "reporter/pages/report_list_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "reporter/pages/column_widths.h"
#include "reporter/pages/tlist_view_items.h"

namespace zentralog {

namespace {

const QColor kSelectedBackground(204, 218, 241);
const QColor kHeaderLine(123, 164, 224);
const QColor kRowLine(206, 203, 194);
const QColor kFocusFrame(49, 106, 197);
const QColor kInactiveFocusFrame(152, 181, 226);
constexpr int kMinimumIndent = 14;
constexpr int kHeaderTextOffset = 15;

// Kind 1 gives dark blue, kind 3 dark red and any other kind grey.
QColor headerColour(std::uint8_t kind) {
  switch (kind) {
    case 1:
      return {0, 0, 128};
    case 3:
      return {128, 0, 0};
    default:
      return {96, 96, 96};
  }
}

// Rounds 14 pixels up to whole blanks: a 4-pixel blank gives (14 + 3) / 4 × 4 = 16. A blank
// narrower than 1 pixel counts as 1.
int indentStepOf(const QFont& font) {
  const int blank = std::max(1, QFontMetrics(font).horizontalAdvance(QLatin1Char(' ')));
  return (kMinimumIndent + blank - 1) / blank * blank;
}

}  // namespace

ReportListView::ReportListView(const PageList& list, const QFont& font, ColumnWidths& widths,
                               QWidget* parent)
    : QTreeView(parent),
      items_(new TListViewItems(list.columns, this)),
      widths_(widths),
      columnSet_(list.columnSet),
      font_(font),
      headerFont_(font),
      indentStep_(indentStepOf(font)) {
  headerFont_.setBold(true);
  setFont(font_);
  for (const PageListRow& row : list.rows) {
    items_->addRow(row);
  }
  setModel(items_);
  // Expanding is left to the model, so the tree draws no branches and no indentation of its own.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::StyledPanel);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::AlternateBase, Qt::white);
  setPalette(colours);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  // Stored widths apply only to the columns they reach. A missing width keeps the header's default
  // and a negative one becomes 0.
  const std::vector<int> stored = widths_.load(columnSet_);
  for (int column = 0; column < items_->columnCount(); ++column) {
    const auto at = static_cast<std::size_t>(column);
    if (at < stored.size()) {
      header()->resizeSection(column, std::max(0, stored[at]));
    }
  }
  connect(this, &QAbstractItemView::activated, this, &ReportListView::activate);
}

ReportListView::~ReportListView() {
  std::vector<int> sizes;
  // Every column's current width is collected for the store, in column order.
  for (int column = 0; column < items_->columnCount(); ++column) {
    sizes.push_back(header()->sectionSize(column));
  }
  widths_.store(columnSet_, sizes);
}

// Repaints are off while the model toggles the header, and the model receives the row's indent in
// pixels along with the click.
bool ReportListView::toggleHeader(int row, QPoint click, bool mustHitSign) {
  const int indent = items_->indentSteps(row) * indentStep_;
  setUpdatesEnabled(false);
  const bool toggled = items_->toggleHeader(row, click, mustHitSign, indent);
  setUpdatesEnabled(true);
  return toggled;
}

void ReportListView::activate(const QModelIndex& index) {
  if (!index.isValid()) {
    return;
  }
  const TListViewItemRec& item = items_->item(index.row());
  // Activating a header toggles it wherever it was hit, because mustHitSign is false.
  if (item.header) {
    toggleHeader(index.row(), QPoint(), false);
    return;
  }
  // Only rows whose location has a nonzero line are reported.
  if (item.location.line != 0) {
    emit locationActivated(item.location);
  }
}

void ReportListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && event->button() == Qt::LeftButton) {
    const QRect rect = visualRect(index);
    // The click is taken relative to the first column's left edge and the row's top.
    const QPoint click(event->position().toPoint().x() - header()->sectionViewportPosition(0),
                       event->position().toPoint().y() - rect.top());
    if (toggleHeader(index.row(), click, true)) {
      // Collapsing can shrink the row count, so the current row is clamped to the last row.
      setCurrentIndex(items_->index(std::min(index.row(), items_->rowCount() - 1), 0));
      event->accept();
      return;
    }
  }
  // Clicks that toggle nothing get the tree view's usual selection handling.
  QTreeView::mousePressEvent(event);
}

void ReportListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  painter->save();
  // The whole viewport width is filled white first and then only the indented part takes the
  // selection colour, so the space left of the indent never looks selected.
  const QRect rect(0, option.rect.top(), viewport()->width(), option.rect.height());
  painter->fillRect(rect, Qt::white);
  const int row = index.row();
  const int left = header()->sectionViewportPosition(0) + items_->indentSteps(row) * indentStep_;
  const QRect indented(left, rect.top(), std::max(0, rect.right() - left + 1), rect.height());
  const bool selected = selectionModel()->isSelected(index);
  painter->fillRect(indented, selected ? kSelectedBackground : QColor(Qt::white));
  if (items_->item(row).header) {
    drawHeaderRow(*painter, indented, row);
  } else {
    drawPlainRow(*painter, indented, row);
    if (currentIndex().row() == row) {
      // The current plain row gets a frame: dark blue when it is selected and the view has focus,
      // lighter otherwise.
      painter->setPen(selected && hasFocus() ? kFocusFrame : kInactiveFocusFrame);
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(indented.adjusted(0, 0, -1, -1));
    }
  }
  painter->restore();
}

void ReportListView::drawHeaderRow(QPainter& painter, const QRect& rect, int row) const {
  const TListViewItemRec& item = items_->item(row);
  // A 2-pixel rule runs along the header's bottom edge.
  painter.fillRect(rect.left(), rect.bottom() - 1, rect.width(), 2, kHeaderLine);
  painter.setFont(headerFont_);
  painter.setPen(headerColour(item.headerColourKind));
  // The text starts 15 pixels in, clearing the 13-pixel sign drawn at left + 1.
  const QRect textRect = rect.adjusted(kHeaderTextOffset, 0, 0, 0);
  const QString text = QFontMetrics(headerFont_)
                           .elidedText(QString::fromStdString(item.headerText), Qt::ElideRight,
                                       std::max(0, textRect.width()));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  const QPixmap& sign = images_.sign(item.expanded);
  painter.drawPixmap(rect.left() + 1, rect.top() + (rect.height() - kSignSize) / 2, sign);
}

void ReportListView::drawPlainRow(QPainter& painter, const QRect& rect, int row) const {
  const TListViewItemRec& item = items_->item(row);
  const QPixmap& icon = images_.icon(item.icon);
  if (!icon.isNull()) {
    painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - kListIconSize) / 2, icon);
  }
  painter.setFont(font_);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font_);
  // The first column is inset 20 pixels to clear the icon and leaves 2 pixels on the right; the
  // other columns keep 6 on each side. Hidden columns and columns without a cell are skipped, and
  // text that does not fit is elided.
  for (int column = 0; column < items_->columnCount(); ++column) {
    const auto at = static_cast<std::size_t>(column);
    if (at >= item.cells.size() || header()->isSectionHidden(column)) {
      continue;
    }
    const int x = header()->sectionViewportPosition(column);
    const int width = header()->sectionSize(column);
    const int inset = column == 0 ? 20 : 6;
    const int outset = column == 0 ? 2 : 6;
    const QRect cell(x + inset, rect.top(), std::max(0, width - inset - outset), rect.height());
    const auto alignment = static_cast<Qt::Alignment>(
        items_->data(items_->index(row, column), Qt::TextAlignmentRole).toInt());
    painter.drawText(
        cell, alignment | Qt::TextSingleLine,
        metrics.elidedText(QString::fromStdString(item.cells[at]), Qt::ElideRight, cell.width()));
  }
  // Rows marked empty get no line along their bottom.
  if (!item.empty) {
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, kRowLine);
  }
}

}  // namespace zentralog
