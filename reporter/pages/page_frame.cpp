/*
 * Lays out one report page by hand: on each resize the header label goes to a rectangle measured
 * in dialog units of the page's font, and the content fills the area below it. The page filters
 * events of itself, its content and a scrolling content's viewport, emits userInput for key
 * presses, mouse presses, double clicks and wheel events, then hands each event to the base
 * filter.
 */
#include "reporter/pages/page_frame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace zentralog {

namespace {

const QColor kDialogBackground(212, 208, 200);

// The header's place, in dialog units of the page's font: 3,2 and 462 × 8.
QRect headerRect(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average character width is half the per-pair advance, rounded: an advance of 312 for the
  // 52 letters gives (12 + 1) / 2 = 6.
  const int baseX = (metrics.horizontalAdvance(
                         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                         26 +
                     1) /
                    2;
  const int baseY = metrics.height();
  // With baseX 6 and baseY 16 the header sits at 4,4 and is 693 × 16.
  return {3 * baseX / 4, 2 * baseY / 8, 462 * baseX / 4, 8 * baseY / 8};
}

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

PageFrame::PageFrame(const QString& header, QWidget* content, bool dialogBackground,
                     QWidget* parent)
    : QWidget(parent), header_(new QLabel(header, this)), content_(content) {
  content_->setParent(this);
  header_->setFont(QApplication::font("QMessageBox"));
  if (dialogBackground) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kDialogBackground);
    setPalette(colours);
    header_->setPalette(colours);
  }
  for (QWidget* watched : {static_cast<QWidget*>(this), content_}) {
    watched->installEventFilter(this);
  }
  // A scroll area's mouse and wheel events arrive at its viewport, not at the area itself, so the
  // viewport is watched too.
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(content_)) {
    scrolled->viewport()->installEventFilter(this);
  }
}

void PageFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  header_->setGeometry(headerRect(font()));
  // The content sits at 3,20 and leaves 5 pixels on the right and 4 below; both sizes are clamped
  // at zero for a tiny page.
  content_->setGeometry(3, 20, std::max(0, width() - 8), std::max(0, height() - 24));
}

bool PageFrame::eventFilter(QObject* watched, QEvent* event) {
  if (isUserInput(event->type())) {
    emit userInput();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zentralog
