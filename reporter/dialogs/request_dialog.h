// The dialog that asks for the steps that reproduce the error.
#ifndef REPORTER_DIALOGS_REQUEST_DIALOG_H_
#define REPORTER_DIALOGS_REQUEST_DIALOG_H_

#include "reporter/dialogs/zentra_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace zentralog {

class TRequestDialog final : public TZentraDialog {
 public:
  TRequestDialog(const TDialogRequest& request, TDialogPeer& peer);

  QPlainTextEdit* edit() const { return edit_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void done(int code) override;

 private:
  QPlainTextEdit* edit_;
  QPushButton* ok_;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_REQUEST_DIALOG_H_
