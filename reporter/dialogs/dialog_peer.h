// What a dialog tells the reporter while it is open: its first paint, and a click of the
// custom button, whose event the reporter runs.
#ifndef REPORTER_DIALOGS_DIALOG_PEER_H_
#define REPORTER_DIALOGS_DIALOG_PEER_H_

namespace zentralog {

class TDialogPeer {
 public:
  virtual ~TDialogPeer() = default;
  // The dialog painted itself for the first time.
  virtual void shown() = 0;
  // Runs the custom button's event; true when a handler asked to close the dialog.
  virtual bool customButtonClicked() = 0;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_PEER_H_
