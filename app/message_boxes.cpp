/*
 * Builds both boxes with plain-text bodies and their own buttons, parents them to the active
 * window and runs them through ExecOwnDialog.
 */
#include "message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "tapplication.h"

void ShowPlainMessage(const QString& text) {
  QString lines = text;
  // Each carriage return becomes a line break, so "a\r\nb" shows a blank line between a and b.
  lines.replace(u'\r', u'\n');
  QMessageBox box(QMessageBox::NoIcon, Application->Title(), lines, QMessageBox::NoButton,
                  QApplication::activeWindow());
  // Plain text keeps markup-like input from being rendered as rich text.
  box.setTextFormat(Qt::PlainText);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  Application->ExecOwnDialog(box);
}

bool Confirm(const QString& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  Application->ExecOwnDialog(box);
  // Escape clicks No, so only Yes, clicked or chosen by Enter as the default, returns true.
  return box.clickedButton() == yes;
}
