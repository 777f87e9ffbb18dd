// The reporter's side of one dialog: starts the helper program `zentralog-ui` with the
// request on a socket, waits for its first paint and its answer, and runs the custom
// button's event while the dialog is open.
#ifndef REPORTER_UI_DIALOG_SESSION_H_
#define REPORTER_UI_DIALOG_SESSION_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reporter/ui/dialog_channel.h"
#include "reporter/ui/dialog_messages.h"

namespace zentralog {

// How long a started helper may take to paint its dialog before it counts as not shown.
inline constexpr std::chrono::seconds kDialogStartupCheck{15};

// The helper: $ZENTRALOG_UI when set, else "zentralog-ui" in the program's folder when it is
// there, else the helper of the build tree the reporter was built in.
std::string dialogHelperPath();

// Whether a dialog of the current handling has painted itself; the capturing thread's wait
// processes the GUI thread's events from then on.
bool dialogHasPainted();
void clearDialogPainted();
// Waits, without taking the processor, until a dialog of the current handling has painted
// itself or `timeout` has passed; whether it has painted.
bool waitForDialogPaint(std::chrono::milliseconds timeout);

// Closes the dialog of runDialog() that is open now as its close button does, and every one
// that opens after it, until clearDialogCloseRequest(). Thread-safe; not for signal handlers.
void requestDialogClose();
void clearDialogCloseRequest();

struct TDialogOutcome {
  // The dialog painted itself.
  bool shown = false;
  // The user's answer; empty when the dialog was not shown or the helper ended without one.
  std::optional<TDialogResult> result;
};

// Runs one dialog to its end. `customButton` runs the custom button's event and answers
// whether the dialog is to close; it is called on the calling thread. Never throws.
TDialogOutcome runDialog(const TDialogRequest& request,
                         const std::function<bool()>& customButton = {});

// Starts a helper ahead of its request, so that its start-up overlaps the making of the
// report; the next runDialog() takes it. Does nothing when one is waiting already.
void prestartDialogHelper();

// Ends a prestarted helper that no dialog took.
void discardPrestartedHelper();

// A dialog helper process and the reporter's end of its socket.
class TDialogProcess final {
 public:
  TDialogProcess() = default;
  ~TDialogProcess();
  TDialogProcess(const TDialogProcess&) = delete;
  TDialogProcess& operator=(const TDialogProcess&) = delete;

  // Starts the helper; false when it cannot be started.
  bool spawn();
  // Sends the helper its request; false when it is gone.
  bool sendRequest(const TDialogRequest& request);
  // spawn() and sendRequest().
  bool start(const TDialogRequest& request) { return spawn() && sendRequest(request); }
  // Waits up to kDialogStartupCheck for the first paint; false when the helper ended or did
  // not paint in time (it is then ended).
  bool waitShown();
  TDialogChannel& channel() { return *channel_; }
  // Waits for the helper to end (ending it first when `kill`).
  void finish(bool kill);

 private:
  pid_t pid_ = -1;
  std::unique_ptr<TDialogChannel> channel_;
};

// The send-progress dialog, open while a report is delivered. Every call is a no-op once
// the dialog is gone.
class TSendProgressSession final {
 public:
  // Opens the dialog and waits until it painted itself; false when it could not be shown.
  bool open(const TDialogRequest& request);
  void setText(const std::string& text);
  // `position` from 0 to 100.
  void setPosition(int position);
  // Ends the dialog and waits for the helper.
  void close();
  bool isOpen() const { return open_; }

 private:
  TDialogProcess process_;
  bool open_ = false;
};

}  // namespace zentralog

#endif  // REPORTER_UI_DIALOG_SESSION_H_
