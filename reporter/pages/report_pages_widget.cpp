/*
 * Shows the report pages under a tab bar and keeps only the selected page alive. ShowPage maps a
 * tab to a page index, destroys the old page, then builds either a list view or a rich-text box,
 * wraps it in a PageFrame and places it under the tabs. placePage runs on every show and resize
 * and positions the bar and the page. paintEvent draws the pane frame itself, because the bar's
 * base is switched off. List pages share one ColumnWidths. Call-stack activations are handed to
 * the tools and then re-emitted, and input inside the pages is forwarded as userInput.
 */
#include "reporter/pages/report_pages_widget.h"

#include <QFontMetrics>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "reporter/pages/page_frame.h"
#include "reporter/pages/page_rich_text.h"
#include "reporter/pages/page_tabs.h"
#include "reporter/pages/report_list_view.h"
#include "reporter/pages/rich_text_box.h"
#include "reporter/pages/rich_text_reader.h"
#include "reporter/pages/tool_hand_off.h"

namespace zentralog {

namespace {

// The pane's frame around the display area.
constexpr int kPaneInset = 4;

// Only the given face is listed, so a face the system lacks is replaced by one matching the style
// hint. Fixed pitch is set only for the TypeWriter hint.
QFont fontOf(const std::string& face, int pointSize, QFont::StyleHint hint) {
  QFont font;
  font.setFamilies({QString::fromStdString(face)});
  font.setStyleHint(hint);
  font.setFixedPitch(hint == QFont::TypeWriter);
  font.setPointSize(pointSize);
  return font;
}

}  // namespace

ReportPagesWidget::ReportPagesWidget(ReportPagesData data, ColumnWidths& widths, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), widths_(widths), tabs_(new QTabBar(this)) {
  tabs_->setDrawBase(false);
  // Only present pages get tabs, so a tab index can differ from its page index; pageOfTab and
  // tabOfPage translate between them.
  for (const int page : presentPages(data_.modulesAndProcesses, data_.cpuAndAssembler)) {
    tabs_->addTab(QString::fromStdString(data_.tabTexts[static_cast<std::size_t>(page)]));
  }
  // The first page is shown before currentChanged is connected, so the signals sent while tabs
  // were added never reach ShowPage.
  ShowPage(firstPage(data_.initialPage, data_.modulesAndProcesses, data_.cpuAndAssembler), true);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    if (tab >= 0) {
      ShowPage(tab, false);
    }
  });
}

ReportPagesWidget::~ReportPagesWidget() = default;

int ReportPagesWidget::currentPage() const {
  return page_ ? pageIndex_ : -1;
}

void ReportPagesWidget::ShowPage(int index, bool direct) {
  emit userInput();
  const int page = direct ? index : pageOfTab(index, data_.modulesAndProcesses);
  // The old page goes first, so its list view stores its column widths before a new list view
  // reads them.
  page_.reset();
  pageIndex_ = page;
  const int tab = tabOfPage(page, data_.modulesAndProcesses, data_.cpuAndAssembler);
  // pageIndex_ keeps the requested index, but page_ is empty, so currentPage returns -1.
  if (tab < 0) {
    return;  // no such page: the tab area stays empty
  }
  if (direct && tabs_->currentIndex() != tab) {
    // Blocked so that moving the bar does not call ShowPage again through currentChanged.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(tab);
  }
  page_ = createPage(page);
  placePage();
  page_->show();
}

std::unique_ptr<QWidget> ReportPagesWidget::createPage(int page) {
  QWidget* content = nullptr;
  switch (static_cast<ReportPage>(page)) {
    case ReportPage::kCallStack:
    case ReportPage::kModules:
    case ReportPage::kProcesses: {
      // Pages 1 and 2 pick the call-stack and modules rows; any other list page shows the
      // processes.
      const PageList& list = page == 1   ? data_.callStack
                             : page == 2 ? data_.modules
                                         : data_.processes;
      auto* view = new ReportListView(
          list, fontOf(data_.fonts.listFace, data_.fonts.basePointSize, QFont::SansSerif), widths_);
      connect(view, &ReportListView::locationActivated, this,
              [this](const SourceLocation& location) {
                // The location reaches the tools before the signal goes out.
                handOffToTools(location, toolRuntimeFolder());
                emit callStackRowActivated(location);
              });
      content = view;
      break;
    }
    default:
      content = createRichTextPage(page);
      break;
  }
  auto frame = std::make_unique<PageFrame>(
      QString::fromStdString(data_.headerTexts[static_cast<std::size_t>(page)]), content,
      data_.customCaption, this);
  connect(frame.get(), &PageFrame::userInput, this, &ReportPagesWidget::userInput);
  return frame;
}

QWidget* ReportPagesWidget::createRichTextPage(int page) {
  const QFont textFont = fontOf(data_.fonts.textFace, data_.fonts.basePointSize, QFont::TypeWriter);
  auto* box = new RichTextBox;
  box->setFont(textFont);
  switch (static_cast<ReportPage>(page)) {
    case ReportPage::kAssembler:
      box->setRichText(assemblerPageRichText(data_.assemblerText, data_.fonts));
      break;
    case ReportPage::kCpu: {
      // The pixel width of kCpuStackColumnWidth dashes in the text font. For example, 70 px is
      // passed on as 70 × kTwipsPerPixel twips.
      const int dashes = QFontMetrics(textFont).horizontalAdvance(
          QString(static_cast<qsizetype>(kCpuStackColumnWidth), QLatin1Char('-')));
      box->setRichText(
          cpuPageRichText(data_.cpuText, data_.fonts, static_cast<int>(kTwipsPerPixel) * dashes));
      break;
    }
    default:
      box->setRichText(generalPageRichText(data_.generalText, data_.fonts));
      break;
  }
  return box;
}

QRect ReportPagesWidget::displayArea() const {
  const int top = tabs_->sizeHint().height();
  // The area under the tabs, inset by 4 on each side. The height is clamped to 0, so a very short
  // widget gives no negative height.
  return QRect(0, top, width(), std::max(0, height() - top))
      .adjusted(kPaneInset, kPaneInset, -kPaneInset, -kPaneInset);
}

void ReportPagesWidget::placePage() {
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
  if (page_) {
    // The page sits 3 pixels left of and 1 pixel above the display area.
    page_->setGeometry(displayArea().translated(-3, -1));
  }
}

void ReportPagesWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePage();
}

void ReportPagesWidget::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame pane;
  pane.initFrom(this);
  const int top = tabs_->sizeHint().height();
  // The pane starts one pixel above the tab bar's hinted bottom and reaches the widget's bottom
  // edge.
  pane.rect = QRect(0, top - 1, width(), std::max(0, height() - top + 1));
  pane.tabBarSize = tabs_->sizeHint();
  pane.shape = QTabBar::RoundedNorth;
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
}

}  // namespace zentralog
