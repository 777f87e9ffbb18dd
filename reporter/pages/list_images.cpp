/*
 * Builds the list pages' pictures once, when a ListImages is constructed. Each of the four icons
 * is drawn here and then replaced by the desktop theme's icon for the same purpose, when theming
 * is on and the theme yields a non-null pixmap. The plus and minus signs are always drawn here.
 * icon() indexes icons_ by the ListIcon value, so the constructor's order (library, package,
 * program, source) must match the order of that enum's values; kNone is answered by none_, which
 * stays a default-constructed null pixmap.
 */
#include "reporter/pages/list_images.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace zentralog {

namespace {

constexpr int kSize = kListIconSize;

// A new QPixmap's content is undefined, so it is filled transparent; only what is painted
// afterwards shows.
QPixmap blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A grey component block with three connector pins on each side.
QPixmap drawLibrary() {
  QPixmap pixmap = blank(kSize);
  QPainter painter(&pixmap);
  painter.setPen(QColor(64, 64, 64));
  // Pins sit on rows 4, 7 and 10: a short line left of the block (x 1 to 3) and one right of it (x
  // 12 to 14).
  for (int y : {4, 7, 10}) {
    painter.drawLine(1, y, 3, y);
    painter.drawLine(12, y, 14, y);
  }
  painter.setBrush(QColor(120, 144, 180));
  // With its pen, the block spans x 3 to 12 and y 2 to 13, so it covers the inner ends of the
  // pins.
  painter.drawRect(3, 2, 9, 11);
  painter.setPen(QColor(230, 236, 245));
  painter.drawLine(5, 5, 9, 5);
  painter.drawLine(5, 8, 9, 8);
  return pixmap;
}

// A brown parcel with its tape.
QPixmap drawPackage() {
  QPixmap pixmap = blank(kSize);
  QPainter painter(&pixmap);
  painter.setPen(QColor(110, 70, 30));
  painter.setBrush(QColor(205, 160, 100));
  painter.drawRect(1, 4, 13, 10);
  painter.setBrush(QColor(225, 185, 125));
  // The lid is a slanted strip over the body's top edge: from (1,4) up to (4,1), across to x 14
  // and back down.
  QPainterPath lid;
  lid.moveTo(1, 4);
  lid.lineTo(4, 1);
  lid.lineTo(14, 1);
  lid.lineTo(14, 4);
  lid.closeSubpath();
  painter.drawPath(lid);
  // The tape runs down the middle of the body, 3 pixels wide, from the lid's lower edge to the
  // bottom.
  painter.fillRect(6, 4, 3, 10, QColor(240, 225, 190));
  return pixmap;
}

// A window with a blue title bar.
QPixmap drawProgram() {
  QPixmap pixmap = blank(kSize);
  QPainter painter(&pixmap);
  painter.setPen(QColor(40, 60, 110));
  painter.setBrush(Qt::white);
  // With its pen, the frame spans x 0 to 15 and y 1 to 14, the full width of the icon.
  painter.drawRect(0, 1, 15, 13);
  painter.fillRect(1, 2, 14, 3, QColor(49, 106, 197));
  painter.fillRect(12, 3, 2, 1, Qt::white);
  return pixmap;
}

// A page with a folded corner and lines of text.
QPixmap drawSource() {
  QPixmap pixmap = blank(kSize);
  QPainter painter(&pixmap);
  painter.setPen(QColor(80, 80, 80));
  painter.setBrush(Qt::white);
  // The outline's top right corner is cut from (10,0) to (13,3); the two lines after it draw the
  // fold's inner edges.
  QPainterPath page;
  page.moveTo(2, 0);
  page.lineTo(10, 0);
  page.lineTo(13, 3);
  page.lineTo(13, 15);
  page.lineTo(2, 15);
  page.closeSubpath();
  painter.drawPath(page);
  painter.drawLine(10, 0, 10, 3);
  painter.drawLine(10, 3, 13, 3);
  painter.setPen(QColor(0, 100, 0));
  painter.drawLine(4, 6, 11, 6);
  painter.setPen(QColor(0, 0, 160));
  painter.drawLine(4, 9, 9, 9);
  painter.setPen(QColor(160, 0, 0));
  painter.drawLine(4, 12, 10, 12);
  return pixmap;
}

// A box shaded from white at the top left to grey at the bottom right, with a bar through row 6.
// The collapsed sign adds the vertical bar to make a plus. The frame is drawn at size − 1 so that
// its pen stays inside the pixmap.
QPixmap drawSign(bool expanded) {
  QPixmap pixmap = blank(kSignSize);
  QPainter painter(&pixmap);
  painter.setPen(QColor(128, 128, 128));
  QLinearGradient shade(0, 0, kSignSize, kSignSize);
  shade.setColorAt(0, Qt::white);
  shade.setColorAt(1, QColor(214, 210, 200));
  painter.setBrush(shade);
  painter.drawRect(0, 0, kSignSize - 1, kSignSize - 1);
  painter.setPen(Qt::black);
  painter.drawLine(3, 6, 9, 6);
  if (!expanded) {
    painter.drawLine(6, 3, 6, 9);
  }
  return pixmap;
}

// Prefers the theme's icon `name` at 16 × 16. It falls back to `drawn` when theming is off, when
// the theme lacks the name or when the pixmap comes out null. `drawn` is painted before this
// choice, even when the theme wins.
QPixmap fromTheme(const char* name, QPixmap drawn, bool useTheme) {
  if (useTheme && QIcon::hasThemeIcon(QString::fromLatin1(name))) {
    QPixmap themed = QIcon::fromTheme(QString::fromLatin1(name)).pixmap(kSize, kSize);
    if (!themed.isNull()) {
      return themed;
    }
  }
  return drawn;
}

}  // namespace

// plus_ is the collapsed sign and minus_ the expanded one; sign() picks between them by
// `expanded`.
ListImages::ListImages(bool useTheme)
    : icons_{fromTheme("application-x-sharedlib", drawLibrary(), useTheme),
             fromTheme("package-x-generic", drawPackage(), useTheme),
             fromTheme("application-x-executable", drawProgram(), useTheme),
             fromTheme("text-x-script", drawSource(), useTheme)},
      plus_(drawSign(false)),
      minus_(drawSign(true)) {}

const QPixmap& ListImages::icon(ListIcon icon) const {
  if (icon == ListIcon::kNone) {
    return none_;
  }
  // The enum value is used directly as the array index, which is why kNone has to be answered
  // first.
  return icons_[static_cast<std::size_t>(icon)];
}

}  // namespace zentralog
