/*
 * Builds and renders one throwaway form, with a label in each of the dialog fonts, the error
 * picture, a button, a check box, a line edit and a text edit. Everything is a child of `form`, so
 * it is all destroyed on return.
 */
#include "reporter/dialogs/dialog_warm_up.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "reporter/dialogs/dialog_fonts.h"
#include "reporter/dialogs/dialog_pictures.h"

namespace zentralog {

void warmUpDialogs() {
  // The same font set that each dialog takes from TDialogFonts::forSystem().
  const TDialogFonts fonts = TDialogFonts::forSystem();
  const QString sample = QStringLiteral("Aa");
  QWidget form;
  auto* column = new QVBoxLayout(&form);
  // One label per font, so that every face the dialogs use is loaded and has glyphs rendered.
  for (const QFont* font :
       {&fonts.base, &fonts.text, &fonts.list, &fonts.caption, &fonts.message, &fonts.messageBold,
        &fonts.messageUnderline, &fonts.messageBoldUnderline}) {
    auto* label = new QLabel(sample, &form);
    label->setFont(*font);
    column->addWidget(label);
  }
  auto* picture = new QLabel(&form);
  picture->setPixmap(errorPicture());
  column->addWidget(picture);
  column->addWidget(new QPushButton(sample, &form));
  column->addWidget(new QCheckBox(sample, &form));
  column->addWidget(new QLineEdit(sample, &form));
  column->addWidget(new QPlainTextEdit(sample, &form));
  // Drawn once off the screen: the style's pieces and the glyphs are cached from then on.
  form.adjustSize();
  // Rendering into a pixmap paints the form without ever mapping a window.
  QPixmap canvas(form.size());
  form.render(&canvas);
}

}  // namespace zentralog
