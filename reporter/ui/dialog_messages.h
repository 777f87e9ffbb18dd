// The messages between the reporter and its dialog helper `zentralog-ui`: the dialog
// request with everything a dialog shows and reads, and the helper's answers.
#ifndef REPORTER_UI_DIALOG_MESSAGES_H_
#define REPORTER_UI_DIALOG_MESSAGES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/pages/report_pages_data.h"

namespace zentralog {

enum class TDialogKind : std::uint8_t {
  kMessageBox = 1,
  kCompact = 2,
  kDetailed = 3,
  kRequest = 4,
  kSendProgress = 5,
};

enum class TMessageType : std::uint8_t {
  kRequest = 1,            // reporter -> helper: TDialogRequest
  kShown = 2,              // helper -> reporter: the dialog painted itself
  kCustomButton = 3,       // helper -> reporter: the custom button was clicked
  kCustomButtonReply = 4,  // reporter -> helper: bool, whether the dialog is to close
  kResult = 5,             // helper -> reporter: TDialogResult; the helper then ends
  kProgressText = 6,       // reporter -> helper: text of the progress label
  kProgressPosition = 7,   // reporter -> helper: u32 position of the progress bar (0..100)
  kProgressEnd = 8,        // reporter -> helper: the progress dialog ends
  kClose = 9,              // reporter -> helper: the dialog closes as by its close button
};

enum class TMessageBoxIcon : std::uint8_t { kError = 0, kInformation = 1 };

// What a dialog needs. `texts` are the options' texts by index; the switches are those of
// the options in force, some already combined by the reporter.
struct TDialogRequest {
  TDialogKind kind = TDialogKind::kMessageBox;
  std::vector<std::string> texts;
  // The error message (dialogs) or the box's text (message box).
  std::string message;
  // Message box only: its caption, icon and whether it asks yes or no.
  std::string caption;
  TMessageBoxIcon icon = TMessageBoxIcon::kError;
  bool yesNo = false;
  // Delivery is configured, the error is no duplicate and `ShowSendOption` is set.
  bool sendOffered = false;
  bool screenshotOffered = false;
  bool copyOffered = false;
  std::string supportLink;
  bool startExpanded = false;
  bool stayOnTop = false;
  bool customCaption = false;
  bool showCustomButton = false;
  bool showDetails = false;
  bool askReproduceSteps = false;
  bool sendChecked = false;
  bool screenshotChecked = false;
  bool modulesAndProcesses = false;
  bool cpuAndAssembler = false;
  std::uint8_t initialPage = 0;
  std::uint8_t afterErrorAction = 0;
  // The terminate or restart control is offered (enough errors handled since start-up).
  bool actionOffered = false;
  std::int32_t autoCloseSeconds = 0;
  bool openedFromLink = false;
  // The user's choices as preset by the pipeline.
  bool sendChoice = false;
  bool screenshotChoice = false;
  bool copyChoice = false;
  // The effective dialog mode (the progress dialog's caption rule reads it).
  std::uint8_t effectiveMode = 0;
  // The error sound comes with the dialog's first paint.
  bool beep = false;
  // Progress dialog: top-most requested.
  bool topMost = false;
  std::string placementFile;
  // Detailed dialog: what its report pages show.
  ReportPagesData pages;
};

// What the user chose when the dialog ended.
struct TDialogResult {
  std::uint8_t effectiveMode = 0;
  bool sendChoice = false;
  bool screenshotChoice = false;
  bool copyChoice = false;
  bool actionRequested = false;
  // Message box with yes and no: the answer was yes.
  bool yes = false;
  std::string email;
  std::string reproduceText;
};

std::string encodeRequest(const TDialogRequest& request);
std::optional<TDialogRequest> decodeRequest(std::string_view bytes);

std::string encodeResult(const TDialogResult& result);
std::optional<TDialogResult> decodeResult(std::string_view bytes);

}  // namespace zentralog

#endif  // REPORTER_UI_DIALOG_MESSAGES_H_
