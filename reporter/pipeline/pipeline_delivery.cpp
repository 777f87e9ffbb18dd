/*
 * Adapts the generic DeliverReport to the handling pipeline through PipelineDeliveryHost, a
 * TDeliveryHost built on one TPipelineDelivery. Application events go through the delivery's
 * runEvent, texts and facts come from its copies, and warnings go to the reporter's failure state.
 * The progress dialog is a TSendProgressSession that the host opens on demand and closes on
 * destruction, and StageWebProgress lets the web stage drive that same session.
 * deliverPipelineReport brackets one host's lifetime with setDeliveryErrorsShown(false), so
 * warnings reach the "Error." box only between a successful dialog open and the end of that
 * delivery.
 */
#include "reporter/pipeline/pipeline_delivery.h"

#include <optional>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/log/current_log.h"
#include "reporter/pipeline/event_posting.h"
#include "reporter/pipeline/exception_dialogs.h"
#include "reporter/pipeline/exception_record.h"
#include "reporter/pipeline/pipeline_failures.h"
#include "reporter/pipeline/zentra_log_events.h"
#include "reporter/send/deliver_report.h"
#include "reporter/ui/dialog_session.h"
#include "reporter/ui/gui_thread_services.h"

namespace zentralog {

namespace {

// Declared ahead because StageWebProgress keeps a reference to the host, and its methods, defined
// after the host, call into it.
class PipelineDeliveryHost;

// The progress dialog as the web stage drives it: the same dialog as the e-mail stage's.
class StageWebProgress final : public TSendProgress {
 public:
  explicit StageWebProgress(PipelineDeliveryHost& host) : host_(host) {}
  void ShowSendProgress(bool topMost) override;
  void SetProgressText(std::string_view text) override;
  void SetProgressPosition(int position) override;
  void CloseProgress() override;

 private:
  PipelineDeliveryHost& host_;
};

class PipelineDeliveryHost final : public TDeliveryHost {
 public:
  explicit PipelineDeliveryHost(const TPipelineDelivery& delivery) : delivery_(delivery) {}
  // A dialog still open when the delivery ends is closed here, whatever path DeliverReport took.
  ~PipelineDeliveryHost() override {
    if (progress_) {
      progress_->close();
    }
  }
  PipelineDeliveryHost(const PipelineDeliveryHost&) = delete;
  PipelineDeliveryHost& operator=(const PipelineDeliveryHost&) = delete;

  const TZentraModuleOptions& Options() override { return *record().options; }
  bool ActionNotify(std::uint8_t action) override {
    // `execute` starts true and stays true unless the event clears it. runEvent must have run the
    // lambda before it returns, because the lambda writes this local by reference.
    bool execute = true;
    delivery_.runEvent([&] { dispatchActionNotify(record(), action, execute); });
    return execute;
  }
  bool ActionError(std::uint8_t action) override {
    // Retrying is off unless the error event turns it on.
    bool retry = false;
    delivery_.runEvent([&] { dispatchErrorNotify(record(), action, retry); });
    return retry;
  }
  void AttachedFilesRequest(std::vector<std::string>& files) override {
    delivery_.runEvent([&] { dispatchAttachedFilesRequest(record(), files); });
  }
  std::vector<std::string> CustomWebFields() override {
    std::vector<std::string> fields;
    delivery_.runEvent([&] { dispatchCustomWebFieldsRequest(record(), fields); });
    return fields;
  }
  TTrackerFacts TrackerFacts() override { return delivery_.trackerFacts; }
  std::string SendText() override { return delivery_.sendText; }
  std::string CurrentReport() override { return delivery_.currentReport; }
  std::string LogFileName() override { return logPathOf(Options()); }
  bool ScreenshotChosen() override { return delivery_.screenshotChosen; }
  std::time_t ErrorTime() override { return delivery_.errorTime; }
  void ClearLastWarning() override { clearLastWarning(); }
  const TDeliveryFailures& Failures() override { return reporterWarnings(); }
  void CopyToClipboard(const std::string& text) override { copyToProgramClipboard(text); }
  void ShowMessageBox(const std::string& caption, const std::string& text, bool error) override {
    showReporterMessageBox(caption, text,
                           error ? TMessageBoxIcon::kError : TMessageBoxIcon::kInformation,
                           /*yesNo=*/false);
  }
  // Each attempt of a stage asks again; a dialog still open is kept.
  TSendProgressSession* ShowSendProgress(bool topMost) override {
    // Without ShowSendDialog no dialog is made and deliveryErrorsShown stays off, so this
    // delivery's warnings are never boxed.
    if (!hasFlag(Options().SendFlags(), SendFlag::kShowSendDialog)) {
      return nullptr;
    }
    if (progress_ && progress_->isOpen()) {
      return &*progress_;
    }
    TDialogState state;
    state.effectiveMode = delivery_.dialogMode;
    TDialogRequest request =
        makeDialogRequest(TDialogKind::kSendProgress, Options(), state, TDialogSubject{});
    request.topMost = topMost;
    // emplace replaces any session from an earlier attempt that has since closed.
    progress_.emplace();
    if (!progress_->open(request)) {
      // A dialog that fails to open returns null without turning warning boxes on.
      return nullptr;
    }
    // From here until deliverPipelineReport ends, ReportWarning shows delivery warnings in the
    // "Error." box.
    setDeliveryErrorsShown(true);
    return &*progress_;
  }
  TSendProgress& WebProgress() override { return webProgress_; }

  // The dialog of the current attempt; null when none is open.
  TSendProgressSession* openProgress() {
    return progress_ && progress_->isOpen() ? &*progress_ : nullptr;
  }

 private:
  TZentraExceptionRecord& record() { return *delivery_.record; }

  const TPipelineDelivery& delivery_;
  std::optional<TSendProgressSession> progress_;
  // Stores only a reference to this host; it calls into the host later, from the web stage.
  StageWebProgress webProgress_{*this};
};

void StageWebProgress::ShowSendProgress(bool topMost) {
  host_.ShowSendProgress(topMost);
}

void StageWebProgress::SetProgressText(std::string_view text) {
  // Text, position and closing act only on a dialog this host has open; with none they do nothing.
  if (TSendProgressSession* session = host_.openProgress()) {
    session->setText(std::string(text));
  }
}

void StageWebProgress::SetProgressPosition(int position) {
  if (TSendProgressSession* session = host_.openProgress()) {
    session->setPosition(position);
  }
}

void StageWebProgress::CloseProgress() {
  if (TSendProgressSession* session = host_.openProgress()) {
    session->close();
  }
}

}  // namespace

void deliverPipelineReport(const TPipelineDelivery& delivery) {
  // Cleared first, so a flag left set elsewhere cannot box this delivery's warnings before its own
  // dialog opens.
  setDeliveryErrorsShown(false);
  {
    // The block destroys the host, closing any dialog still open, before the flag is cleared
    // again.
    PipelineDeliveryHost host(delivery);
    DeliverReport(host);
  }
  setDeliveryErrorsShown(false);
}

void copyToProgramClipboard(const std::string& text) {
  const TGuiThreadServices* services = guiThreadServices();
  // Without GUI thread services, nothing is copied.
  if (services == nullptr) {
    return;
  }
  RunEvent([services, &text] { services->copyToClipboard(text); });
}

}  // namespace zentralog
