#include "reporter/dialogs/message_box.h"

#include <QEvent>

#include "reporter/dialogs/dialog_peer.h"

namespace zentralog {

TZentraMessageBox::TZentraMessageBox(const TDialogRequest& request, TDialogPeer& peer)
    : peer_(peer) {
  setWindowTitle(QString::fromStdString(request.caption));
  setText(QString::fromStdString(request.message));
  setTextFormat(Qt::PlainText);
  setIcon(request.icon == TMessageBoxIcon::kInformation ? QMessageBox::Information
                                                        : QMessageBox::Critical);
  if (request.yesNo) {
    setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    setDefaultButton(QMessageBox::Yes);
  } else {
    setStandardButtons(QMessageBox::Ok);
  }
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

bool TZentraMessageBox::event(QEvent* event) {
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    peer_.shown();
  }
  return QMessageBox::event(event);
}

void TZentraMessageBox::done(int code) {
  result_.yes = standardButton(clickedButton()) == QMessageBox::Yes;
  QMessageBox::done(code);
}

std::unique_ptr<QDialog> makeMessageBox(const TDialogRequest& request, TDialogPeer& peer) {
  return std::make_unique<TZentraMessageBox>(request, peer);
}

}  // namespace zentralog
