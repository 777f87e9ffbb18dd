/*
 * Builds the compact exception dialog. Its texts come from the text table, its positions from
 * compactLayout, and the request's flags decide which controls show. The send, don't-send, custom
 * and details-link controls all end through finish, which refuses an unacceptable e-mail address,
 * saves an accepted one and fills the result before accepting. Closing the window takes the same
 * path with mode 0.
 */
#include "reporter/dialogs/compact_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "reporter/config/dialog_placement.h"
#include "reporter/dialogs/dialog_peer.h"
#include "reporter/dialogs/dialog_pictures.h"

namespace zentralog {

namespace {

QRect qrect(const TRect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

}  // namespace

// An empty address passes, so giving one is optional; otherwise "@" and "." just need to appear
// somewhere: "a@b" fails, "a.b@c" passes.
bool isAcceptableEmail(const QString& address) {
  const QString trimmed = address.trimmed();
  return trimmed.isEmpty() || (trimmed.contains('@') && trimmed.contains('.'));
}

// Every label here is plain, word-wrapped text placed on the client area; callers that want a
// single line switch wrapping off afterwards.
QLabel* TCompactDialog::label(const QRect& rect, const QString& text, const QFont& font) {
  auto* widget = new QLabel(text, client());
  widget->setFont(font);
  widget->setWordWrap(true);
  widget->setTextFormat(Qt::PlainText);
  widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widget->setGeometry(rect);
  return widget;
}

TCompactDialog::TCompactDialog(const TDialogRequest& request, TDialogPeer& peer)
    : TZentraDialog(request, peer, /*customCaption=*/false) {
  TCompactInputs in;
  in.heading = text(26).toStdString();
  in.message = request.message;
  // afterErrorAction 1 picks text 28 and any other value 27; the box shows only for a non-zero
  // action that is also offered.
  in.actionText = text(request.afterErrorAction == 1 ? 28 : 27).toStdString();
  in.actionShown = request.afterErrorAction != 0 && request.actionOffered;
  in.sendOffered = request.sendOffered;
  in.requestLine = text(29).toStdString();
  in.explanation = text(30).toStdString();
  in.showDetails = request.showDetails;
  in.contentsLine = text(31).toStdString();
  in.linkText = text(32).toStdString();
  in.askReproduceSteps = request.askReproduceSteps;
  in.question = text(33).toStdString();
  in.emailLabel = text(34).toStdString();
  in.sendButton = text(35).toStdString();
  in.dontSendButton = text(36).toStdString();
  in.customButton = text(21).toStdString();
  // The layout is measured from the same texts the controls receive below, so changing one text
  // means changing it in both places.
  const TCompactLayout layout = compactLayout(TFontMeasure(fonts()), in, frameMetrics());

  auto* band = new QFrame(client());
  // The band has a fixed size of 413x51 with the picture at its right; the heading is raised so
  // the band does not paint over it.
  band->setGeometry(0, 0, 413, 51);
  band->setFrameStyle(QFrame::Box | QFrame::Plain);
  band->setObjectName("band");
  band->setStyleSheet("#band { background: white; border: 1px solid black; }");
  auto* picture = new QLabel(band);
  picture->setPixmap(errorPicture());
  picture->setGeometry(372, 9, 32, 32);
  auto* heading = label(qrect(layout.heading), text(26), fonts().messageBold);
  heading->setStyleSheet("background: transparent");
  heading->raise();

  message_ = label(qrect(layout.message), QString::fromStdString(request.message), fonts().message);
  action_ = new QCheckBox(QString::fromStdString(in.actionText), client());
  action_->setGeometry(qrect(layout.action));
  action_->setVisible(in.actionShown);
  if (in.sendOffered) {
    label(qrect(layout.requestLine), text(29), fonts().messageBold);
    label(qrect(layout.explanation), text(30), fonts().message);
  }
  if (in.showDetails) {
    label(qrect(layout.contentsLine), text(31), fonts().message);
    link_ = label(qrect(layout.link), text(32), fonts().messageUnderline);
    link_->setStyleSheet("color: rgb(0,0,255)");
    link_->setWordWrap(false);
    // Sizing the link to its one-line hint keeps clicks beside the text from reaching it; the
    // event filter turns a left release into finish(3).
    link_->resize(link_->sizeHint().width(), link_->height());
    link_->setCursor(Qt::PointingHandCursor);
    link_->installEventFilter(this);
  }
  if (in.askReproduceSteps) {
    label(qrect(layout.question), text(33), fonts().message);
    reproduce_ = new QPlainTextEdit(client());
    reproduce_->setFont(fonts().text);
    reproduce_->setGeometry(qrect(layout.reproduceEdit));
    reproduce_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  email_ = new QLineEdit(client());
  email_->setGeometry(qrect(layout.emailEdit));
  email_->setText(QString::fromStdString(LoadUserEmail(request.placementFile)));
  email_->setVisible(in.sendOffered);
  label(qrect(layout.emailLabel), text(34) + " ", fonts().message)->setVisible(in.sendOffered);

  custom_ = new QPushButton(text(21), client());
  custom_->setGeometry(qrect(layout.customButton));
  custom_->setVisible(request.showCustomButton);
  send_ = new QPushButton(text(35), client());
  send_->setGeometry(qrect(layout.sendButton));
  // Text 36 is used only when sending is both chosen by default and offered; otherwise the button
  // reads text 17.
  dontSend_ = new QPushButton(text(request.sendChoice && in.sendOffered ? 36 : 17), client());
  dontSend_->setGeometry(qrect(layout.dontSendButton));
  if (in.sendOffered) {
    send_->setDefault(true);
    send_->setFocus();
  } else {
    send_->hide();
    send_->setEnabled(false);
    dontSend_->setDefault(true);
    dontSend_->setFocus();
  }
  connect(send_, &QPushButton::clicked, this, [this] {
    mutableResult().sendChoice = true;
    finish(0);
  });
  connect(dontSend_, &QPushButton::clicked, this, [this] {
    // When sending was offered, don't-send clears sendChoice; when it was not, the earlier choice
    // stays.
    mutableResult().sendChoice = mutableResult().sendChoice && !this->request().sendOffered;
    finish(0);
  });
  connect(custom_, &QPushButton::clicked, this, [this] {
    // The custom button closes the dialog only when the peer reports the click as handled.
    if (this->peer().customButtonClicked()) {
      finish(0);
    }
  });

  mutableResult().sendChoice = request.sendChoice;
  mutableResult().screenshotChoice = request.screenshotChoice;
  mutableResult().copyChoice = request.copyChoice;
  setFixedSize(layout.clientWidth, layout.clientHeight);
  centreInWorkArea();
  // A top-most dialog stays above without the keeper.
  startTimers(!request.stayOnTop);
}

bool TCompactDialog::finish(std::uint8_t mode) {
  TDialogResult& result = mutableResult();
  const QString address = email_->text().trimmed();
  // On an invalid address the warning shows and nothing in the result changes, so the dialog stays
  // open.
  if (!isAcceptableEmail(address)) {
    QMessageBox::warning(this, text(2), text(157));
    return false;
  }
  if (!address.isEmpty()) {
    result.email = address.toStdString();
    SaveUserEmail(request().placementFile, result.email);
  }
  if (reproduce_ != nullptr) {
    result.reproduceText = reproduce_->toPlainText().trimmed().toStdString();
  }
  // An action already requested is kept; otherwise only a visible, checked box requests it.
  if (!result.actionRequested) {
    result.actionRequested = action_->isVisible() && action_->isChecked();
  }
  result.effectiveMode = mode;
  QDialog::done(QDialog::Accepted);
  return true;
}

void TCompactDialog::reject() {
  // Escape and the close button go through finish, so an invalid address also blocks closing.
  finish(0);
}

bool TCompactDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == link_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The release is consumed, so the label handles it no further.
    finish(3);
    return true;
  }
  return TZentraDialog::eventFilter(watched, event);
}

}  // namespace zentralog
