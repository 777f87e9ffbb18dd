// Shows one of the reporter's dialogs through the helper program with the default texts, as
// its first argument names: "compact", "detailed-caption" (self-painted caption), "request",
// "message" or "progress". It prints the user's answer when the dialog ends; the progress
// dialog stays until the program is ended.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "reporter/config/customized_texts.h"
#include "reporter/ui/dialog_session.h"

using namespace zentralog;

// The first argument picks the dialog; an unknown kind prints the usage and exits with 2, a dialog
// that was not shown or gave no answer exits with 1, and a printed answer exits with 0.
int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  TDialogRequest request;
  // One default text for each index below kTextCount, so the dialogs can pick texts by position,
  // as the message box does for its caption.
  for (std::size_t i = 0; i < kTextCount; ++i) {
    request.texts.emplace_back(defaultText(i));
  }
  request.message =
      "Access violation at address 000055D0F593E90E in module 'especificacoes'.\r\n"
      "Read of address 0000000000000000.";
  // A relative path, so the placement is read and stored in the current working directory.
  request.placementFile = "ZentraLog.ini";
  // Every choice is offered and preset, so one run shows the send, screenshot, copy, details,
  // reproduce-steps and action controls together.
  request.sendOffered = true;
  request.screenshotOffered = true;
  request.copyOffered = true;
  request.sendChoice = true;
  request.sendChecked = true;
  request.screenshotChoice = true;
  request.screenshotChecked = true;
  request.showDetails = true;
  request.askReproduceSteps = true;
  request.afterErrorAction = 2;
  request.actionOffered = true;
  request.supportLink = "https://support.example/zentra";
  if (kind == "compact") {
    request.kind = TDialogKind::kCompact;
  } else if (kind == "detailed-caption") {
    request.kind = TDialogKind::kDetailed;
    request.customCaption = true;
  } else if (kind == "request") {
    request.kind = TDialogKind::kRequest;
  } else if (kind == "message") {
    request.kind = TDialogKind::kMessageBox;
    request.caption = request.texts[3];
  } else if (kind == "progress") {
    // The progress dialog gives no answer: the session is opened, given a text and a position, and
    // kept open by pause() until a signal ends the process.
    request.kind = TDialogKind::kSendProgress;
    TSendProgressSession progress;
    if (!progress.open(request)) {
      std::puts("not shown");
      return 1;
    }
    progress.setText("Sending the report to 127.0.0.1...");
    progress.setPosition(60);
    std::puts("progress shown");
    // Flushed so that a reader on a pipe sees "progress shown" before the process blocks in
    // pause().
    std::fflush(stdout);
    pause();
    return 0;
  } else {
    std::fprintf(stderr,
                 "usage: dialog_showcase compact|detailed-caption|request|message|progress\n");
    return 2;
  }
  const TDialogOutcome outcome = runDialog(request);
  // Being shown is not enough; result must hold a value before it is dereferenced below.
  if (!outcome.shown || !outcome.result) {
    std::puts("not shown");
    return 1;
  }
  std::printf("mode %d send %d email '%s' steps '%s'\n", outcome.result->effectiveMode,
              outcome.result->sendChoice, outcome.result->email.c_str(),
              outcome.result->reproduceText.c_str());
  return 0;
}
