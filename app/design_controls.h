// Building blocks for laying out the program's windows as designed: fonts given by pixel
// height, the design's named colours, and controls placed at fixed positions.
#ifndef APP_DESIGN_CONTROLS_H_
#define APP_DESIGN_CONTROLS_H_

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <initializer_list>

QT_BEGIN_NAMESPACE
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
QT_END_NAMESPACE

namespace design {

inline const QColor kBlack{0x00, 0x00, 0x00};
inline const QColor kGreen{0x00, 0x80, 0x00};
inline const QColor kNavy{0x00, 0x00, 0x80};
inline const QColor kPurple{0x80, 0x00, 0x80};
inline const QColor kRed{0xFF, 0x00, 0x00};
inline const QColor kWhite{0xFF, 0xFF, 0xFF};

enum class Weight { kNormal, kBold };

// A font whose characters are `pixelHeight` pixels high.
QFont font(const QString& family, int pixelHeight, Weight weight = Weight::kNormal);

// Sets the colour of `widget`'s text (labels, buttons, text boxes).
void setTextColor(QWidget& widget, const QColor& color);
// Fills `widget`'s background with `color`.
void setBackground(QWidget& widget, const QColor& color);

// Names `widget`, places it at `geometry` in its parent and gives its text `textFont` and
// `color`.
void place(QWidget& widget, const char* name, const QRect& geometry, const QFont& textFont,
           const QColor& color);

// A new child of `parent` of type `Widget`, placed as `place` does.
template <typename Widget>
Widget* control(QWidget& parent, const char* name, const QRect& geometry, const QFont& textFont,
                const QColor& color) {
  auto* result = new Widget(&parent);
  place(*result, name, geometry, textFont, color);
  return result;
}

// A child of `parent` named `name`, placed at `geometry`, with `text` in `textFont`/`color`.
QPushButton* button(QWidget& parent, const char* name, const QString& text, const QRect& geometry,
                    const QFont& textFont, const QColor& color);
// A label sized to its text, with its top left corner at (`left`, `top`).
QLabel* label(QWidget& parent, const char* name, const QString& text, int left, int top,
              const QFont& textFont, const QColor& color);
// A title bar: `text` centred in white `textFont` on navy, in a raised frame.
QLabel* titleBar(QWidget& parent, const char* name, const QString& text, const QRect& geometry,
                 const QFont& textFont);
// A lowered frame drawn around other controls.
QFrame* bevel(QWidget& parent, const char* name, const QRect& geometry);
// Makes `frame` a hidden panel named `name`: raised or, when `loweredInner`, lowered inside.
void stylePanel(QFrame& frame, const char* name, bool loweredInner);
// Shows or hides every control of `controls`, in order.
void setVisible(std::initializer_list<QWidget*> controls, bool visible);

// A new hidden child panel of `parent`, styled as `stylePanel` does.
QFrame* panel(QWidget& parent, const char* name, bool loweredInner);

}  // namespace design

#endif  // APP_DESIGN_CONTROLS_H_
