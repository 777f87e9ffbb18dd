/*
 * Paints a self-drawn caption: nested colour bands from captionBands, a double frame around the
 * window, and the title. When active, a dark copy of the title one pixel to the right sits under
 * white text.
 */
#include "reporter/dialogs/custom_caption.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

namespace zentralog {

namespace {

int darker(int component) {
  // Each step scales a component by 0.96, so the colours only darken: red 130 becomes 125.
  return std::min(255, static_cast<int>(std::lround(component * 0.96)));
}

}  // namespace

std::vector<TCaptionBand> captionBands(const QRect& caption, bool active) {
  QColor colour = active ? QColor(130, 155, 194) : QColor(151, 151, 151);
  QRect rect = caption;
  std::vector<TCaptionBand> bands;
  // A 20-pixel caption gives 4 bands. Each band is 2 pixels shorter at the top and bottom than the
  // one before, so it sits inside it and the middle ends darkest.
  for (int i = 0; i < caption.height() / 5; ++i) {
    bands.push_back({rect, colour});
    colour = QColor(darker(colour.red()), darker(colour.green()), darker(colour.blue()));
    rect.adjust(0, 2, 0, -2);
  }
  return bands;
}

QColor customCaptionBackground() {
  return {212, 208, 200};
}

void paintCustomCaption(QPainter& painter, const QRect& window, const QRect& caption,
                        const QString& title, const QFont& font, bool active) {
  // save and restore leave the caller's pen and font as they were.
  painter.save();
  for (const TCaptionBand& band : captionBands(caption, active)) {
    painter.fillRect(band.rect, band.colour);
  }
  painter.setPen(active ? QColor(64, 64, 64) : QColor(48, 48, 48));
  painter.drawRect(window.adjusted(0, 0, -1, -1));
  painter.setPen(active ? QColor(128, 128, 128) : QColor(96, 96, 96));
  painter.drawRect(window.adjusted(1, 1, -2, -2));
  painter.setFont(font);
  const QRect text = caption.adjusted(4, 0, -4, 0);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  if (active) {
    painter.setPen(QColor(34, 34, 34));
    painter.drawText(text.translated(1, 0), flags, title);
    painter.setPen(Qt::white);
  } else {
    painter.setPen(QColor(224, 224, 224));
  }
  painter.drawText(text, flags, title);
  painter.restore();
}

}  // namespace zentralog
