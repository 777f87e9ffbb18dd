// The pipeline's dialogs: the request made from the options in force, the dialog loop with
// its beep and the after-error action's event, the request for the steps that reproduce
// the error, and the plain message boxes of the reporter.
#ifndef REPORTER_PIPELINE_EXCEPTION_DIALOGS_H_
#define REPORTER_PIPELINE_EXCEPTION_DIALOGS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reporter/ui/dialog_messages.h"

namespace zentralog {

class TZentraModuleOptions;

// The dialog state the pipeline and the dialogs share while one exception is handled.
struct TDialogState {
  std::uint8_t effectiveMode = 0;
  bool sendChoice = false;
  bool screenshotChoice = false;
  bool copyChoice = false;
  bool openedFromLink = false;
  bool actionRequested = false;
  std::string userEmail;
  std::string reproduceText;
};

// What the dialogs show of the exception being handled.
struct TDialogSubject {
  // The filter's message when a filter gave one, else the exception's message.
  std::string message;
  bool duplicate = false;
  // Errors handled since start-up, this one included.
  std::uint32_t handledErrors = 0;
  // What the detailed dialog's pages show.
  ReportPagesData pages;
};

// Whether the terminate or restart control is offered: an after-error action is set and
// more than `actionOfferAfter` errors have been handled.
bool isActionOffered(std::uint8_t afterErrorAction, std::int32_t actionOfferAfter,
                     std::uint32_t handledErrors);

// The request for a dialog of `kind` from the options in force and the shared state.
TDialogRequest makeDialogRequest(TDialogKind kind, const TZentraModuleOptions& options,
                                 const TDialogState& state, const TDialogSubject& subject);

// What the dialog loop asks of the pipeline.
struct TDialogEvents {
  // Runs the custom button's event; true when a handler asked to close the dialog.
  std::function<bool()> customButton;
  // Runs action event 8 (terminate or restart chosen); true when a handler cancelled it.
  std::function<bool()> actionChosen;
};

// Shows the dialog of the effective mode (message box, compact or detailed dialog) and
// writes the user's answer to `state`; with `beep` the error sound comes with the first
// dialog's first paint (not with the message box). A dialog that cannot be shown is recorded as the
// warning "Cannot show the DialogBox window." and replaced by a message box with the error message.
// Returns whether the user saw the dialog or that message box.
bool ShowExceptionDialog(bool beep, TDialogState& state, const TZentraModuleOptions& options,
                         const TDialogSubject& subject, const TDialogEvents& events);

// The request dialog: the user's steps to reproduce the error, trimmed, in
// `state.reproduceText`. False when it could not be shown.
bool ShowRequestDialog(TDialogState& state, const TZentraModuleOptions& options,
                       const TDialogSubject& subject);

// A top-most message box with an OK button, or with yes and no when `yesNo`; the answer
// (true for yes) or empty when it could not be shown.
std::optional<bool> showReporterMessageBox(const std::string& caption, const std::string& text,
                                           TMessageBoxIcon icon, bool yesNo);

// `report` with the value of its user e-mail item (the line starting with CR LF, two blanks
// and "3.3 ") replaced by `address`; unchanged without that item.
std::string withUserEmail(std::string report, const std::string& address);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_EXCEPTION_DIALOGS_H_
