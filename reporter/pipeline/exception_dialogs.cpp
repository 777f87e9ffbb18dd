/*
 * Builds dialog requests from the options in force and the shared TDialogState, runs them through
 * runDialog and copies the answers back into that state. ShowExceptionDialog loops over showOnce,
 * where the effective mode picks message box (1), compact (2) or detailed (3) dialog. A dialog
 * that fails to appear falls back to a message box. The loop repeats only when the user requested
 * the after-error action and the action event cancels it.
 */
#include "reporter/pipeline/exception_dialogs.h"

#include "reporter/config/dialog_placement.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/placement_file.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/ui/dialog_session.h"

namespace zentralog {

namespace {

bool dialogFlag(const TZentraModuleOptions& options, DialogFlag flag) {
  return hasFlag(options.DialogFlags(), flag);
}

// The three choices always take the dialog's values. E-mail and reproduce text are overwritten
// only by non-empty answers, and a requested action, once set, stays set.
void takeAnswer(TDialogState& state, const TDialogResult& result, bool compact) {
  state.effectiveMode = result.effectiveMode;
  state.sendChoice = result.sendChoice;
  state.screenshotChoice = result.screenshotChoice;
  state.copyChoice = result.copyChoice;
  state.actionRequested = state.actionRequested || result.actionRequested;
  if (!result.email.empty()) {
    state.userEmail = result.email;
  }
  if (!result.reproduceText.empty()) {
    state.reproduceText = result.reproduceText;
  }
  // The compact dialog's link leads to the detailed dialog, opened expanded.
  state.openedFromLink = compact && result.effectiveMode == 3;
}

// One showing of the effective mode's dialog; true when it appeared.
bool showOnce(TDialogState& state, const TZentraModuleOptions& options,
              const TDialogSubject& subject, const TDialogEvents& events, bool beep) {
  if (state.effectiveMode == 2 || state.effectiveMode == 3) {
    const bool compact = state.effectiveMode == 2;
    TDialogRequest request = makeDialogRequest(
        compact ? TDialogKind::kCompact : TDialogKind::kDetailed, options, state, subject);
    request.beep = beep;
    const TDialogOutcome outcome = runDialog(request, events.customButton);
    // A dialog that never appeared sets the mode to 0 and reports false, so the caller falls back
    // to a message box.
    if (!outcome.shown) {
      state.effectiveMode = 0;
      return false;
    }
    if (outcome.result) {
      takeAnswer(state, *outcome.result, compact);
    } else {
      state.effectiveMode = 0;
    }
    return true;
  }
  // Mode 0 shows nothing and still counts as shown. Mode 1 counts only when the box appeared.
  // Either way the mode ends at 0.
  bool shown = true;
  if (state.effectiveMode == 1) {
    shown = showReporterMessageBox(options.Text(3), subject.message, TMessageBoxIcon::kError,
                                   /*yesNo=*/false)
                .has_value();
  }
  state.effectiveMode = 0;
  return shown;
}

}  // namespace

bool isActionOffered(std::uint8_t afterErrorAction, std::int32_t actionOfferAfter,
                     std::uint32_t handledErrors) {
  // Widening to 64 bits keeps the comparison signed. With actionOfferAfter -1, even 0 handled
  // errors offer the action; with 2, the third error is the first to offer it.
  return afterErrorAction != 0 && static_cast<std::int64_t>(handledErrors) > actionOfferAfter;
}

TDialogRequest makeDialogRequest(TDialogKind kind, const TZentraModuleOptions& options,
                                 const TDialogState& state, const TDialogSubject& subject) {
  TDialogRequest request;
  request.kind = kind;
  request.texts.assign(options.Texts().begin(), options.Texts().end());
  request.message = subject.message;
  const bool deliveryConfigured = options.MailSendMode() != 0 || options.WebSendMode() != 0;
  // Sending is offered only when a mail or web send mode is set, the report is not a duplicate and
  // the dialog flag is set. The screenshot option also needs sending offered and the
  // attach-screenshot send flag.
  request.sendOffered =
      deliveryConfigured && !subject.duplicate && dialogFlag(options, DialogFlag::kShowSendOption);
  request.screenshotOffered = hasFlag(options.SendFlags(), SendFlag::kAttachScreenshot) &&
                              request.sendOffered &&
                              dialogFlag(options, DialogFlag::kShowScreenshotOption);
  request.copyOffered = dialogFlag(options, DialogFlag::kShowCopyOption);
  request.supportLink = options.SupportLink();
  request.startExpanded = dialogFlag(options, DialogFlag::kStartExpanded);
  request.stayOnTop = dialogFlag(options, DialogFlag::kStayOnTop);
  request.customCaption = dialogFlag(options, DialogFlag::kCustomCaption);
  request.showCustomButton = dialogFlag(options, DialogFlag::kShowCustomButton);
  request.showDetails = dialogFlag(options, DialogFlag::kShowDetails);
  request.askReproduceSteps = hasFlag(options.ReportFlags(), ReportFlag::kAskReproduceSteps);
  request.sendChecked = dialogFlag(options, DialogFlag::kSendChecked);
  request.screenshotChecked = dialogFlag(options, DialogFlag::kScreenshotChecked);
  request.modulesAndProcesses = hasFlag(options.ReportFlags(), ReportFlag::kModulesAndProcesses);
  request.cpuAndAssembler = hasFlag(options.ReportFlags(), ReportFlag::kCpuAndAssembler);
  request.initialPage = options.InitialPage();
  request.afterErrorAction = options.AfterErrorAction();
  request.actionOffered = isActionOffered(options.AfterErrorAction(), options.ActionOfferAfter(),
                                          subject.handledErrors);
  request.autoCloseSeconds = options.AutoCloseSeconds();
  request.openedFromLink = state.openedFromLink;
  request.sendChoice = state.sendChoice;
  request.screenshotChoice = state.screenshotChoice;
  request.copyChoice = state.copyChoice;
  request.effectiveMode = state.effectiveMode;
  request.placementFile = std::string(kPlacementFileName);
  if (kind == TDialogKind::kDetailed) {
    request.pages = subject.pages;
  }
  return request;
}

bool ShowExceptionDialog(bool beep, TDialogState& state, const TZentraModuleOptions& options,
                         const TDialogSubject& subject, const TDialogEvents& events) {
  bool seen = false;
  while (true) {
    // The mode before this round is kept so the same dialog can be shown again, and so a failed
    // message box (mode 1) can be told from a failed dialog.
    const std::uint8_t mode = state.effectiveMode;
    const bool shown = showOnce(state, options, subject, events, beep);
    beep = false;
    seen = shown;
    // When the message box itself (mode 1) failed, no second box is tried, and seen stays false.
    if (!shown && mode != 1) {
      seen = showReporterMessageBox(options.Text(3), subject.message, TMessageBoxIcon::kError,
                                    /*yesNo=*/false)
                 .has_value();
    }
    if (!shown) {
      ReportWarning(eeShowError, "Cannot show the DialogBox window.");
    }
    // The action event runs only when the user asked for terminate or restart and the event is
    // set.
    if (!state.actionRequested || !events.actionChosen || !events.actionChosen()) {
      return seen;
    }
    // A handler cancelled the action: the dialog is shown again.
    state.actionRequested = false;
    state.effectiveMode = mode;
  }
}

bool ShowRequestDialog(TDialogState& state, const TZentraModuleOptions& options,
                       const TDialogSubject& subject) {
  const TDialogOutcome outcome =
      runDialog(makeDialogRequest(TDialogKind::kRequest, options, state, subject));
  if (outcome.result && !outcome.result->reproduceText.empty()) {
    state.reproduceText = outcome.result->reproduceText;
  }
  return outcome.shown;
}

std::optional<bool> showReporterMessageBox(const std::string& caption, const std::string& text,
                                           TMessageBoxIcon icon, bool yesNo) {
  TDialogRequest request;
  request.kind = TDialogKind::kMessageBox;
  request.caption = caption;
  request.message = text;
  request.icon = icon;
  request.yesNo = yesNo;
  const TDialogOutcome outcome = runDialog(request);
  if (!outcome.shown) {
    return std::nullopt;
  }
  return outcome.result.has_value() && outcome.result->yes;
}

std::string withUserEmail(std::string report, const std::string& address) {
  // The item is searched with its leading CR LF, so a "3.3 " in the middle of a line does not
  // match.
  const std::size_t item = report.find("\r\n  3.3 ");
  if (item == std::string::npos) {
    return report;
  }
  // Both searches start after the item's own CR LF. A colon found past the line end belongs to a
  // later line, so the report is left unchanged.
  const std::size_t lineEnd = report.find("\r\n", item + 2);
  const std::size_t colon = report.find(": ", item + 2);
  if (colon == std::string::npos || (lineEnd != std::string::npos && colon > lineEnd)) {
    return report;
  }
  const std::size_t value = colon + 2;
  // Example: "\r\n  3.3 E-mail: old\r\n" becomes "\r\n  3.3 E-mail: new\r\n". On the report's last
  // line the value runs to the end of the text.
  report.replace(value, (lineEnd == std::string::npos ? report.size() : lineEnd) - value, address);
  return report;
}

}  // namespace zentralog
