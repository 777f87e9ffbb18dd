// Dialog units of the templates in pixels, through the template font's base units.
#ifndef REPORTER_DIALOGS_DIALOG_UNITS_H_
#define REPORTER_DIALOGS_DIALOG_UNITS_H_

#include <QSize>

class QFont;

namespace zentralog {

// The average width of the 52 Latin letters and the height of `font`.
QSize fontBaseUnits(const QFont& font);

// `units` (horizontal and vertical dialog units) in pixels: x * base width / 4 and
// y * base height / 8, rounded down.
QSize dialogUnitsToPixels(QSize units, QSize baseUnits);

// The templates' font, "MS SANS SERIF" 8 point.
QFont templateFont();

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_UNITS_H_
