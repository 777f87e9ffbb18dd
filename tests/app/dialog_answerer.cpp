/*
 * A zero-interval timer repeatedly checks the active modal widget. Timer events are still
 * delivered inside a message box's own exec() loop, so poll() runs while the code under test is
 * blocked on the box. Each visible box is first recorded in seen_ and then answered. answers_ is
 * consumed front to back, one entry per box.
 */
#include "dialog_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

DialogAnswerer::DialogAnswerer() {
  connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::poll);
  // An interval of 0 fires whenever the event loop has nothing else to do, including inside a
  // nested modal loop.
  timer_.start(0);
}

void DialogAnswerer::poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // Modal widgets that are not message boxes, and boxes not yet shown, are left alone until a
  // later tick.
  if (box == nullptr || !box->isVisible())
    return;
  SeenDialog dialog;
  dialog.title = box->windowTitle();
  dialog.text = box->text();
  dialog.icon = box->icon();
  for (QAbstractButton* button : box->buttons())
    dialog.buttons.append(button->text());
  if (box->defaultButton() != nullptr)
    dialog.defaultButton = box->defaultButton()->text();
  if (box->escapeButton() != nullptr)
    dialog.escapeButton = box->escapeButton()->text();
  seen_.append(dialog);

  // The escape button is the fallback choice. It is also used when the queued text matches no
  // button. If several buttons share the wanted text, the last one in buttons() wins.
  QAbstractButton* choice = box->escapeButton();
  if (!answers_.isEmpty()) {
    const QString wanted = answers_.takeFirst();
    if (wanted == QLatin1String(kEscape)) {
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == wanted)
        choice = button;
    }
  }
  if (choice != nullptr) {
    choice->click();
  } else {
    // Used only when the box has no escape button, so that no box is ever left open.
    box->reject();
  }
}

QStringList DialogAnswerer::texts() const {
  QStringList result;
  for (const SeenDialog& dialog : seen_)
    result.append(dialog.text);
  return result;
}
