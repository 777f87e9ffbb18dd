// The dialog that shows the progress of a report's delivery; its texts and position come
// from the delivery while it runs.
#ifndef REPORTER_DIALOGS_SEND_PROGRESS_DIALOG_H_
#define REPORTER_DIALOGS_SEND_PROGRESS_DIALOG_H_

#include "reporter/dialogs/zentra_dialog.h"

class QLabel;
class QProgressBar;

namespace zentralog {

// The send-progress dialog keeps its small caption unless top-most is requested and either
// no custom caption is used or the compact dialog (mode 2) was shown.
bool progressUsesToolCaption(bool topMost, bool customCaption, std::uint8_t effectiveMode);

class TSendProgressDialog final : public TZentraDialog {
 public:
  TSendProgressDialog(const TDialogRequest& request, TDialogPeer& peer);

  void setProgressText(const QString& text);
  void setProgressPosition(int position);

  QLabel* label() const { return label_; }
  QProgressBar* bar() const { return bar_; }

 private:
  QLabel* label_;
  QProgressBar* bar_;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_SEND_PROGRESS_DIALOG_H_
