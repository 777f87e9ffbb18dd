/*
 * Draws the reporter's two 32 x 32 pictures in code, each painted antialiased onto a fresh
 * transparent pixmap made by blank(), so the corners outside the shapes stay see-through.
 */
#include "reporter/dialogs/dialog_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace zentralog {

namespace {

constexpr int kSide = 32;

QPixmap blank() {
  QPixmap picture(kSide, kSide);
  picture.fill(Qt::transparent);
  return picture;
}

}  // namespace

QPixmap errorPicture() {
  QPixmap picture = blank();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The gradient's centre sits up and left of the disc's centre, so the disc runs from a lighter
  // red there to a dark red at its far edge.
  QRadialGradient shade(QPointF(12, 10), 22);
  shade.setColorAt(0, QColor(240, 96, 80));
  shade.setColorAt(1, QColor(168, 16, 16));
  painter.setBrush(shade);
  painter.setPen(QPen(QColor(120, 0, 0), 1));
  // Inset by 1.5 so that the 1-pixel outline on half-pixel coordinates stays inside the 32-pixel
  // square.
  painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
  painter.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
  return picture;
}

QPixmap sendPicture() {
  QPixmap picture = blank();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half-pixel coordinates keep the 1-pixel outline sharp.
  const QRectF letter(2.5, 8.5, 24, 17);
  painter.setPen(QPen(QColor(70, 70, 90), 1));
  painter.setBrush(QColor(250, 248, 236));
  painter.drawRect(letter);
  QPainterPath flap;
  flap.moveTo(letter.topLeft());
  // The flap is a V from the top corners to a point 9 pixels below the top at the middle, drawn
  // with no brush so only its lines show.
  flap.lineTo(letter.center().x(), letter.top() + 9);
  flap.lineTo(letter.topRight());
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(flap);
  QPainterPath arrow;
  // A closed arrow over the letter's lower right, its tip reaching x 31, the last column.
  arrow.moveTo(18, 22);
  arrow.lineTo(26, 22);
  arrow.lineTo(26, 18);
  arrow.lineTo(31, 24.5);
  arrow.lineTo(26, 31);
  arrow.lineTo(26, 27);
  arrow.lineTo(18, 27);
  arrow.closeSubpath();
  painter.setPen(QPen(QColor(0, 80, 0), 1));
  painter.setBrush(QColor(40, 160, 60));
  painter.drawPath(arrow);
  return picture;
}

}  // namespace zentralog
