// The delivery of a report as the handling pipeline runs it: the delivery's events go to
// the application, its boxes and progress dialog to the dialog helper, and its warnings
// become the reporter's last warning.
#ifndef REPORTER_PIPELINE_PIPELINE_DELIVERY_H_
#define REPORTER_PIPELINE_PIPELINE_DELIVERY_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "reporter/web/web_stage.h"

namespace zentralog {

struct TZentraExceptionRecord;

// What a delivery takes from the exception being handled. The strings are copies, so that
// the delivery may outlive the handling's own state.
struct TPipelineDelivery {
  // The record the events receive; its options are the options in force, read afresh at
  // every use because event handlers may change them. Must outlive the delivery.
  TZentraExceptionRecord* record = nullptr;
  // The text delivered as the report, and the current bug report.
  std::string sendText;
  std::string currentReport;
  TTrackerFacts trackerFacts;
  // The user chose to attach the screenshot.
  bool screenshotChosen = false;
  std::time_t errorTime = 0;
  // The effective dialog mode of the handling (the progress dialog's caption follows it).
  std::uint8_t dialogMode = 0;
  // Runs an event procedure where the application takes it; the procedure must have run
  // when this returns.
  std::function<void(const std::function<void()>&)> runEvent;
};

// Delivers the report (DeliverReport) for the pipeline: the progress dialog when
// `ShowSendDialog` is set, and the delivery's warnings in the "Error." box only when that
// dialog was shown in this delivery. Never throws.
void deliverPipelineReport(const TPipelineDelivery& delivery);

// Puts `text` on the program's clipboard through its GUI thread; nothing in a program
// without a GUI toolkit.
void copyToProgramClipboard(const std::string& text);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_PIPELINE_DELIVERY_H_
