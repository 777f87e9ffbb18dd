/*
 * Converts template dialog units to pixels through the average letter width and line height of a
 * font.
 */
#include "reporter/dialogs/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

namespace zentralog {

QSize fontBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding 1 before halving rounds the average half up: letters of 338 pixels give 338 / 26 = 13,
  // then (13 + 1) / 2 = 7.
  return {(letters / 26 + 1) / 2, metrics.height()};
}

QSize dialogUnitsToPixels(QSize units, QSize baseUnits) {
  return {units.width() * baseUnits.width() / 4, units.height() * baseUnits.height() / 8};
}

QFont templateFont() {
  return QFont("MS Sans Serif", 8);
}

}  // namespace zentralog
