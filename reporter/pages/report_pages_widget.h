// The report pages of the detailed dialog behind their tabs: General, Call Stack, Modules,
// Processes, Assembler and CPU, built from ReportPagesData. One page exists at a time.
#ifndef REPORTER_PAGES_REPORT_PAGES_WIDGET_H_
#define REPORTER_PAGES_REPORT_PAGES_WIDGET_H_

#include <QWidget>
#include <memory>

#include "reporter/pages/report_pages_data.h"

QT_BEGIN_NAMESPACE
class QTabBar;
QT_END_NAMESPACE

namespace zentralog {

class ColumnWidths;

class ReportPagesWidget final : public QWidget {
  Q_OBJECT

 public:
  // Adds the tabs of the present pages and shows the first page (`initialPage`, or General
  // when that page is not present). `widths` must outlive the widget; the list pages read
  // their column widths from it when they are made and store them when they go.
  ReportPagesWidget(ReportPagesData data, ColumnWidths& widths, QWidget* parent = nullptr);
  ~ReportPagesWidget() override;

  // Replaces the shown page. With `direct` set `index` is a page index; otherwise it is a
  // tab index, mapped to the page that tab shows. An index that names no present page
  // leaves the tab area empty.
  void ShowPage(int index, bool direct);

  // The page index shown, or -1 when none is.
  int currentPage() const;
  const ReportPagesData& data() const { return data_; }

 signals:
  // A call-stack row with a line was activated; its location has been handed to the
  // listening development tools.
  void callStackRowActivated(const zentralog::SourceLocation& location);
  // The user typed, clicked or turned the wheel in a page, or chose another tab: the
  // dialog's auto-close count starts again.
  void userInput();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The part of the widget under the tabs, inside the pane's frame.
  QRect displayArea() const;
  void placePage();
  std::unique_ptr<QWidget> createPage(int page);
  QWidget* createRichTextPage(int page);

  ReportPagesData data_;
  ColumnWidths& widths_;
  QTabBar* tabs_;
  std::unique_ptr<QWidget> page_;
  int pageIndex_ = -1;
};

}  // namespace zentralog

#endif  // REPORTER_PAGES_REPORT_PAGES_WIDGET_H_
