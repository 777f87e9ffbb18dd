// The fonts of the reporter's dialogs, made when a dialog starts: the base, text and list
// faces by the user's script, and the caption and message fonts with their variants.
#ifndef REPORTER_DIALOGS_DIALOG_FONTS_H_
#define REPORTER_DIALOGS_DIALOG_FONTS_H_

#include <QFont>

#include "reporter/dialogs/dialog_layout.h"

namespace zentralog {

struct TDialogFonts {
  QFont base;
  QFont text;
  QFont list;
  QFont caption;
  QFont message;
  QFont messageBoldUnderline;
  QFont messageUnderline;
  QFont messageBold;

  // The fonts for a user whose script is Latin (`western`) or another one.
  static TDialogFonts make(bool western);
  // make() for the system's locale.
  static TDialogFonts forSystem();

  const QFont& of(TFontRole role) const;
};

// Maps the faces the dialogs ask for to installed ones; call once before making fonts.
void registerDialogFontSubstitutes();

// TTextMeasure over the fonts' metrics.
class TFontMeasure final : public TTextMeasure {
 public:
  explicit TFontMeasure(const TDialogFonts& fonts) : fonts_(fonts) {}
  int width(TFontRole font, std::string_view text) const override;
  int lineHeight(TFontRole font) const override;

 private:
  const TDialogFonts& fonts_;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_FONTS_H_
