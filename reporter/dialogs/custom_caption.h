// The self-painted caption bar of a dialog with `CustomCaption`: colour bands that darken
// towards the middle, a double frame and a shadowed title.
#ifndef REPORTER_DIALOGS_CUSTOM_CAPTION_H_
#define REPORTER_DIALOGS_CUSTOM_CAPTION_H_

#include <QColor>
#include <QRect>
#include <vector>

class QPainter;
class QFont;
class QString;

namespace zentralog {

struct TCaptionBand {
  QRect rect;
  QColor colour;
};

// The bands that fill `caption` one after the other: (height / 5) of them, each 2 pixels
// shorter at the top and at the bottom than the one before, its colour the previous one's
// components times 0.96 (rounded, at most 255).
std::vector<TCaptionBand> captionBands(const QRect& caption, bool active);

// The dialog background under a custom caption.
QColor customCaptionBackground();

// Paints the frame around `window` and the caption bar `caption` with `title`.
void paintCustomCaption(QPainter& painter, const QRect& window, const QRect& caption,
                        const QString& title, const QFont& font, bool active);

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_CUSTOM_CAPTION_H_
