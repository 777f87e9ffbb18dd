// The reporter's message boxes: the error message of dialog mode 1, the internal-failure
// question and the delivery errors; top-most, with an error or information icon.
#ifndef REPORTER_DIALOGS_MESSAGE_BOX_H_
#define REPORTER_DIALOGS_MESSAGE_BOX_H_

#include <QMessageBox>
#include <memory>

#include "reporter/ui/dialog_messages.h"

namespace zentralog {

class TDialogPeer;

class TZentraMessageBox final : public QMessageBox {
 public:
  TZentraMessageBox(const TDialogRequest& request, TDialogPeer& peer);

  const TDialogResult& result() const { return result_; }

 protected:
  bool event(QEvent* event) override;

 private:
  TDialogPeer& peer_;
  TDialogResult result_;
  bool painted_ = false;
};

std::unique_ptr<QDialog> makeMessageBox(const TDialogRequest& request, TDialogPeer& peer);

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_MESSAGE_BOX_H_
