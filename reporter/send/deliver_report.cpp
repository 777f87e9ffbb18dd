/*
 * Runs one delivery of a report. It first writes temporary copies of the send text (a log copy
 * and, if the options ask, an XML copy) and prepares the attachments. Then it runs the e-mail
 * stage and the web stage through adapter classes that present the host and the prepared files as
 * each stage's host interface. The combined result drives the clipboard, the outcome box and the
 * kept archive. The temporary copies are removed afterwards even when a step threw.
 */
#include "reporter/send/deliver_report.h"

#include <filesystem>
#include <optional>

#include "reporter/attach/log_xml_export.h"
#include "reporter/attach/prepare_attachments.h"
#include "reporter/attach/temporary_files.h"
#include "reporter/config/environment_expansion.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/send/delivery_failures.h"
#include "reporter/send/keep_failed_report.h"
#include "reporter/send/send_by_mail.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

// Three CR LF pairs that close the saved copies of the send text.
constexpr std::string_view kReportEnd = "\r\n\r\n\r\n";

std::vector<TMailFile> mailFilesOf(const TPreparedAttachments& prepared) {
  std::vector<TMailFile> files;
  for (const TAttachment& file : prepared.Files()) {
    files.push_back({file.path, file.name});
  }
  return files;
}

// Forwards each e-mail stage call to the host. It holds references, so the host and the
// attachments must outlive it, which the block-scoped use in DeliverReport ensures.
class MailStage final : public TMailStageHost {
 public:
  MailStage(TDeliveryHost& host, const TPreparedAttachments& prepared)
      : host_(host), prepared_(prepared) {}
  const TZentraModuleOptions& Options() override { return host_.Options(); }
  bool ActionNotify(std::uint8_t action) override { return host_.ActionNotify(action); }
  bool ActionError(std::uint8_t action) override { return host_.ActionError(action); }
  std::vector<TMailFile> AttachedFiles() override { return mailFilesOf(prepared_); }
  std::string SendText() override { return host_.SendText(); }
  std::string CurrentReport() override { return host_.CurrentReport(); }
  TSendProgressSession* ShowSendProgress(bool topMost) override {
    return host_.ShowSendProgress(topMost);
  }
  const TDeliveryFailures& Failures() override { return host_.Failures(); }

 private:
  TDeliveryHost& host_;
  const TPreparedAttachments& prepared_;
};

// The web stage's view of the same host: warnings go to the host's failure record, information
// boxes use the non-error icon, and option texts come back with environment references expanded.
class WebStage final : public TWebStageHost {
 public:
  WebStage(TDeliveryHost& host, const TPreparedAttachments& prepared)
      : host_(host), prepared_(prepared) {}
  const TZentraModuleOptions& Options() override { return host_.Options(); }
  bool ActionNotify(std::uint8_t action) override { return host_.ActionNotify(action); }
  bool ActionError(std::uint8_t action) override { return host_.ActionError(action); }
  std::vector<std::string> CustomWebFields() override { return host_.CustomWebFields(); }
  std::vector<TWebFile> AttachedFiles() override {
    std::vector<TWebFile> files;
    for (const TAttachment& file : prepared_.Files()) {
      files.push_back({file.path, file.name});
    }
    return files;
  }
  TTrackerFacts TrackerFacts() override { return host_.TrackerFacts(); }
  void ReportWarning(TZentraLogErrorCode code, std::string_view message) override {
    host_.Failures().warning(code, message);
  }
  void ShowInformationBox(std::string_view caption, std::string_view text) override {
    host_.ShowMessageBox(std::string(caption), std::string(text), /*error=*/false);
  }
  std::string Text(std::size_t index) override {
    return expandEnvironmentReferences(host_.Options().Text(index));
  }
  TSendProgress& Progress() override { return host_.WebProgress(); }

 private:
  TDeliveryHost& host_;
  const TPreparedAttachments& prepared_;
};

// Builds the attachments from the options as they are now, stamped with the error time; the
// attached-files event is wired to the host so its handlers can add or remove paths.
TPreparedAttachments prepare(TDeliveryHost& host, bool forEmail) {
  const TZentraModuleOptions& options = host.Options();
  TAttachmentRequest request;
  request.forEmail = forEmail;
  request.logFileName = host.LogFileName();
  request.screenshotChosen = host.ScreenshotChosen();
  request.attachedFilesEvent = [&host](std::vector<std::string>& files) {
    host.AttachedFilesRequest(files);
  };
  return PrepareAttachments(options, attachmentStamps(options, host.ErrorTime()), request);
}

// The log copy and the XML copy in the temporary folder; failures are ignored.
void writeTemporaryCopies(TDeliveryHost& host) {
  const TZentraModuleOptions& options = host.Options();
  std::string text = host.SendText();
  // The ending is added only when it is missing, so a text that already ends with it is not padded
  // twice.
  if (!text.ends_with(kReportEnd)) {
    text += kReportEnd;
  }
  static_cast<void>(
      writeWholeFile(logCopyTempPath(host.LogFileName()),
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  if (hasFlag(options.SendFlags(), SendFlag::kAttachXmlLog)) {
    static_cast<void>(WriteXmlCopy(host.LogFileName(), text, std::string()));
  }
}

void removeTemporaryCopies(TDeliveryHost& host) {
  std::error_code ignored;
  std::filesystem::remove(xmlCopyTempPath(host.LogFileName()), ignored);
  std::filesystem::remove(logCopyTempPath(host.LogFileName()), ignored);
}

// Steps after the stages: the clipboard, the outcome box, the archive kept.
void finishDelivery(TDeliveryHost& host, bool result, bool closedBoxShown,
                    const TPreparedAttachments& prepared) {
  const TZentraModuleOptions& options = host.Options();
  if (!result && hasFlag(options.HandlingFlags(), HandlingFlag::kCopyReportOnSendFailure)) {
    host.CopyToClipboard(host.CurrentReport());
  }
  // Skipped when the web stage already showed a box as its outcome; the caption is option text 0,
  // and the message is text 144 on success or 145 on failure.
  if (hasFlag(options.SendFlags(), SendFlag::kShowSendResult) && !closedBoxShown) {
    host.ShowMessageBox(expandEnvironmentReferences(options.Text(0)),
                        expandEnvironmentReferences(options.Text(result ? 144 : 145)), !result);
  }
  // A failed report's archive is kept in the log file's folder under the name the attachment would
  // have had; nothing is kept when no archive was prepared.
  if (!result && hasFlag(options.HandlingFlags(), HandlingFlag::kKeepFailedReports) &&
      !prepared.ArchivePath().empty()) {
    const std::string logFileName = host.LogFileName();
    KeepFailedReport(
        prepared.ArchivePath(), std::filesystem::path(logFileName).parent_path().string(),
        AttachmentName(prepared.ArchivePath(), attachmentStamps(options, host.ErrorTime())));
  }
}

}  // namespace

void DeliverReport(TDeliveryHost& host) {
  try {
    host.ClearLastWarning();
    writeTemporaryCopies(host);
    TPreparedAttachments prepared;
    bool result = true;
    bool closedBoxShown = false;
    // With both ways of sending off, result stays true and prepared stays empty, so finishDelivery
    // takes its success path.
    if (host.Options().MailSendMode() != 0) {
      prepared = prepare(host, /*forEmail=*/true);
      MailStage mail(host, prepared);
      result = SendByMail(mail);
    }
    const TZentraModuleOptions& options = host.Options();
    if (options.WebSendMode() != 0) {
      // The web stage reuses the e-mail attachments unless mail is off or the report went in the
      // mail body; in those cases they are rebuilt with forEmail false.
      if (options.MailSendMode() == 0 || options.ReportInMailBody()) {
        prepared = prepare(host, /*forEmail=*/false);
      }
      WebStage web(host, prepared);
      const TWebStageResult outcome = SendByWeb(web);
      // The web stage runs even after an e-mail failure, and a failure in either one fails the
      // whole delivery.
      result = result && outcome.sent;
      closedBoxShown = outcome.closedBoxShown;
    }
    finishDelivery(host, result, closedBoxShown, prepared);
  } catch (...) {
    host.Failures().sectionFailure(eeEmailSMTPError, "Delivery");
  }
  // This sits outside the try, so the temporary copies are removed whether the delivery finished
  // or threw.
  removeTemporaryCopies(host);
}

}  // namespace zentralog
