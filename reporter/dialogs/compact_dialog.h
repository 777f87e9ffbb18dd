// The compact exception dialog: an apology with the choice to send the report, what the
// user was doing, an e-mail address and a link to the detailed dialog.
#ifndef REPORTER_DIALOGS_COMPACT_DIALOG_H_
#define REPORTER_DIALOGS_COMPACT_DIALOG_H_

#include "reporter/dialogs/zentra_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zentralog {

// Whether `address` (trimmed) may be taken: empty, or holding both "@" and ".".
bool isAcceptableEmail(const QString& address);

class TCompactDialog final : public TZentraDialog {
 public:
  TCompactDialog(const TDialogRequest& request, TDialogPeer& peer);

  QLabel* message() const { return message_; }
  QCheckBox* actionBox() const { return action_; }
  QLabel* detailsLink() const { return link_; }
  QPlainTextEdit* reproduceEdit() const { return reproduce_; }
  QLineEdit* emailEdit() const { return email_; }
  QPushButton* sendButton() const { return send_; }
  QPushButton* dontSendButton() const { return dontSend_; }
  QPushButton* customButton() const { return custom_; }

  // Ends the dialog with `mode` unless the e-mail address is not acceptable, in which case
  // the "Invalid email." message is shown and the dialog stays open. False then.
  bool finish(std::uint8_t mode);

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* label(const QRect& rect, const QString& text, const QFont& font);

  QLabel* message_ = nullptr;
  QCheckBox* action_ = nullptr;
  QLabel* link_ = nullptr;
  QPlainTextEdit* reproduce_ = nullptr;
  QLineEdit* email_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* dontSend_ = nullptr;
  QPushButton* custom_ = nullptr;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_COMPACT_DIALOG_H_
