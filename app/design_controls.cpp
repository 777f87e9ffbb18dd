/*
 * Builds the design's widgets as children of a given parent, so Qt's parent ownership deletes them
 * along with it. Most creators go through the header's control template, which constructs the
 * widget and hands it to place for its name, geometry, font and text colour. button, label and
 * titleBar then add their text and styling. Panels come out hidden, and their callers show them
 * when needed.
 */
#include "design_controls.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace design {

QFont font(const QString& family, int pixelHeight, Weight weight) {
  QFont result(family);
  result.setPixelSize(pixelHeight);
  result.setBold(weight == Weight::kBold);
  return result;
}

// Only the Active and Inactive colour groups change, so disabled controls keep the style's greyed
// text. The palette is read first so that its other roles survive.
void setTextColor(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
  }
  widget.setPalette(palette);
}

// Auto-fill is needed for the Window colour to be painted behind a child widget; without it the
// parent's background shows through.
void setBackground(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, color);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

void place(QWidget& widget, const char* name, const QRect& geometry, const QFont& textFont,
           const QColor& color) {
  widget.setObjectName(QString::fromLatin1(name));
  widget.setGeometry(geometry);
  widget.setFont(textFont);
  setTextColor(widget, color);
}

QPushButton* button(QWidget& parent, const char* name, const QString& text, const QRect& geometry,
                    const QFont& textFont, const QColor& color) {
  auto* result = control<QPushButton>(parent, name, geometry, textFont, color);
  result->setText(text);
  return result;
}

QLabel* label(QWidget& parent, const char* name, const QString& text, int left, int top,
              const QFont& textFont, const QColor& color) {
  // Width and height start at zero. adjustSize, called after setText, makes the label exactly as
  // large as its text, so the text must be set first.
  auto* result = control<QLabel>(parent, name, QRect(left, top, 0, 0), textFont, color);
  result->setText(text);
  result->adjustSize();
  return result;
}

QLabel* titleBar(QWidget& parent, const char* name, const QString& text, const QRect& geometry,
                 const QFont& textFont) {
  auto* result = control<QLabel>(parent, name, geometry, textFont, kWhite);
  result->setText(text);
  result->setAlignment(Qt::AlignCenter);
  result->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // setBackground turns on auto-fill, so the navy is actually painted under the centred white
  // text.
  setBackground(*result, kNavy);
  return result;
}

QFrame* bevel(QWidget& parent, const char* name, const QRect& geometry) {
  auto* result = new QFrame(&parent);
  result->setObjectName(QString::fromLatin1(name));
  result->setGeometry(geometry);
  result->setFrameStyle(QFrame::Box | QFrame::Sunken);
  // A frame only draws; clicks go to the controls it surrounds.
  result->setAttribute(Qt::WA_TransparentForMouseEvents);
  return result;
}

void stylePanel(QFrame& frame, const char* name, bool loweredInner) {
  frame.setObjectName(QString::fromLatin1(name));
  frame.setFrameStyle(QFrame::Panel | (loweredInner ? QFrame::Sunken : QFrame::Raised));
  frame.setLineWidth(loweredInner ? 2 : 1);
  frame.setAutoFillBackground(true);
  // Every panel starts hidden; its caller shows it when needed.
  frame.hide();
}

void setVisible(std::initializer_list<QWidget*> controls, bool visible) {
  for (QWidget* control : controls)
    control->setVisible(visible);
}

QFrame* panel(QWidget& parent, const char* name, bool loweredInner) {
  auto* result = new QFrame(&parent);
  stylePanel(*result, name, loweredInner);
  return result;
}

}  // namespace design
