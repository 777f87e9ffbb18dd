/*
 * Builds the fonts the reporter's dialogs use and measures text with them.
 * registerDialogFontSubstitutes maps the requested faces to installed ones, so it has to run
 * before any font is made. make picks the faces and point size by script. It takes the caption's
 * pixel size from the title-bar font and derives the message variants from the message-box label
 * font. TFontMeasure reads widths and row heights through of().
 */
#include "reporter/dialogs/dialog_fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QString>

namespace zentralog {

void registerDialogFontSubstitutes() {
  QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Liberation Sans"});
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans", "Liberation Sans"});
  QFont::insertSubstitutions("Lucida Console", {"DejaVu Sans Mono", "Liberation Mono"});
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
}

TDialogFonts TDialogFonts::make(bool western) {
  const QString baseFace = western ? "Verdana" : "MS Sans Serif";
  const QString textFace = western ? "Lucida Console" : "Courier New";
  const QString listFace = western ? "Tahoma" : "Courier New";
  // Latin-script users get 8-point fonts; everyone else gets 10-point fonts.
  const int size = western ? 8 : 10;
  TDialogFonts fonts;
  fonts.base = QFont(baseFace, size);
  fonts.text = QFont(textFace, size);
  fonts.list = QFont(listFace, size);
  fonts.caption = QFont(baseFace);
  fonts.caption.setBold(true);
  // setPixelSize replaces the point size, so the caption's text is exactly as tall as one row of
  // the title-bar font.
  fonts.caption.setPixelSize(QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).height());
  fonts.message = QApplication::font("QMessageBoxLabel");
  fonts.messageBold = fonts.message;
  fonts.messageBold.setBold(true);
  fonts.messageUnderline = fonts.message;
  fonts.messageUnderline.setUnderline(true);
  fonts.messageBoldUnderline = fonts.messageBold;
  fonts.messageBoldUnderline.setUnderline(true);
  return fonts;
}

TDialogFonts TDialogFonts::forSystem() {
  // A locale with AnyScript is treated as Latin, so it gets the western faces.
  return make(QLocale::system().script() == QLocale::LatinScript ||
              QLocale::system().script() == QLocale::AnyScript);
}

const QFont& TDialogFonts::of(TFontRole role) const {
  switch (role) {
    case TFontRole::kMessageBold:
      return messageBold;
    case TFontRole::kText:
      return text;
    case TFontRole::kMessage:
      break;
  }
  // kMessage and any role without its own case both fall through to the plain message font.
  return message;
}

int TFontMeasure::width(TFontRole font, std::string_view text) const {
  // The UTF-8 bytes are converted as they stand, and the width is for one unwrapped line.
  return QFontMetrics(fonts_.of(font))
      .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int TFontMeasure::lineHeight(TFontRole font) const {
  return QFontMetrics(fonts_.of(font)).height();
}

}  // namespace zentralog
