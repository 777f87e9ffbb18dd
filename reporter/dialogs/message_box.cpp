/*
 * A QMessageBox built from a request: caption, plain-text message, icon and Yes/No or OK buttons.
 * It tells the peer once, at its first paint, and records in its result whether Yes was pressed.
 */
#include "reporter/dialogs/message_box.h"

#include <QAbstractButton>
#include <QEvent>

#include "reporter/dialogs/dialog_peer.h"

namespace zentralog {

TZentraMessageBox::TZentraMessageBox(const TDialogRequest& request, TDialogPeer& peer)
    : peer_(peer) {
  setWindowTitle(QString::fromStdString(request.caption));
  setText(QString::fromStdString(request.message));
  // Plain text, so a message containing markup is shown as it stands.
  setTextFormat(Qt::PlainText);
  // Any icon other than information gives the error icon.
  setIcon(request.icon == TMessageBoxIcon::kInformation ? QMessageBox::Information
                                                        : QMessageBox::Critical);
  if (request.yesNo) {
    setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    setDefaultButton(QMessageBox::Yes);
  } else {
    setStandardButtons(QMessageBox::Ok);
  }
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // A click or a key on a button ends the box without passing through done().
  connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
    result_.yes = standardButton(button) == QMessageBox::Yes;
  });
}

bool TZentraMessageBox::event(QEvent* event) {
  // painted_ makes this fire only for the first paint event.
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    peer_.shown();
  }
  return QMessageBox::event(event);
}

std::unique_ptr<QDialog> makeMessageBox(const TDialogRequest& request, TDialogPeer& peer) {
  return std::make_unique<TZentraMessageBox>(request, peer);
}

}  // namespace zentralog
