/*
 * Runs the web step of a report delivery through a caller-supplied TWebStageHost. SendByWeb fires
 * the before-web event, then on each attempt rereads the options, opens the progress display and
 * picks a path by WebSendMode. HTTP, HTTPS and FTP go to httpStage or ftpStage, which split the
 * attached files and pass them to the uploaders with a progress callback. Every other mode goes to
 * SubmitToTracker, which fills a tracker entry and sends it through a submitter chosen by mode.
 * Each path closes the progress display before reporting, failures become host warnings, and the
 * action-error event decides whether another attempt runs.
 */
#include "reporter/web/web_stage.h"

#include <cmath>
#include <exception>
#include <memory>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/web/bugzilla_send_report.h"
#include "reporter/web/fogbugz_send_report.h"
#include "reporter/web/ftp_upload.h"
#include "reporter/web/http_connection.h"
#include "reporter/web/http_upload.h"
#include "reporter/web/mantis_send_report.h"
#include "reporter/web/url_parts.h"
#include "reporter/web/web_library.h"

namespace zentralog {

namespace {

constexpr std::uint8_t kActionBeforeWeb = 6;
constexpr std::uint8_t kActionAfterWeb = 7;
constexpr std::uint8_t kActionErrorWeb = 7;
constexpr int kWebLibraryMissing = -1;

// Indexes into host.Text's table for the information caption, the connection and sending messages
// and the closed-entry message.
enum TTextIndex : std::size_t {
  kTextInformation = 0,
  kTextConnecting = 114,
  kTextConnected = 115,
  kTextSending = 116,
  kTextBugClosed = 146,
};

// Builds the uploaders' proxy from the options each time a stage runs, so a retry sees any
// settings changed between attempts.
TWebProxy proxyOf(const TZentraModuleOptions& options) {
  return {options.ProxyHost(), static_cast<std::uint16_t>(options.ProxyPort()), options.ProxyUser(),
          options.ProxyPassword()};
}

// The callback holds a reference to host, so it must not outlive it; it is only handed to uploads
// that finish before their stage returns.
TUploadProgress uploadProgress(TWebStageHost& host) {
  return [&host](TUploadStep step, std::uint64_t total, std::uint64_t done) {
    TSendProgress& progress = host.Progress();
    switch (step) {
      case kUploadStarting:
        progress.SetProgressPosition(0);
        progress.SetProgressText(host.Text(kTextConnecting));
        break;
      case kUploadConnected:
        progress.SetProgressText(host.Text(kTextConnected));
        break;
      case kUploadSending:
        progress.SetProgressText(host.Text(kTextSending));
        // Sending turns done/total into a rounded percent: 512 of 2048 bytes gives 25. A zero
        // total reports 100 instead of dividing by zero.
        progress.SetProgressPosition(
            total == 0 ? 100
                       : static_cast<int>(std::lround(static_cast<double>(done) /
                                                      static_cast<double>(total) * 100)));
        break;
    }
  };
}

// Reports a failed upload; true for success.
bool reportUpload(TWebStageHost& host, std::string_view protocol, TZentraLogErrorCode code,
                  int result, const std::string& errorText) {
  if (result == 0)
    return true;
  // A failing HTTP upload with result 7 and error text "timeout" gives "HTTP error code: 7
  // (timeout)". The missing-library code instead names the library and drops the error text.
  std::string message = std::string(protocol) + " error code: " + std::to_string(result);
  if (result == kWebLibraryMissing) {
    message += " - Cannot find the \"" + std::string(kWebLibraryName) + "\" library.";
  } else if (!errorText.empty()) {
    message += " (" + errorText + ")";
  }
  host.ReportWarning(code, message);
  return false;
}

// Appends to names and paths in the file list's order, so the two vectors stay index-aligned; it
// does not clear them first.
void splitFiles(const std::vector<TWebFile>& files, std::vector<std::string>& names,
                std::vector<std::string>& paths) {
  for (const TWebFile& file : files) {
    names.push_back(file.name);
    paths.push_back(file.path);
  }
}

bool httpStage(TWebStageHost& host, bool secure) {
  const TZentraModuleOptions& options = host.Options();
  const TUrlParts url = SplitUrl(options.WebUrl());
  const std::vector<std::string> fields = host.CustomWebFields();
  std::vector<std::string> names;
  std::vector<std::string> paths;
  splitFiles(host.AttachedFiles(), names, paths);
  // With no files there is nothing to upload, so the progress display is closed and the stage
  // counts as sent without connecting.
  if (paths.empty()) {
    host.Progress().CloseProgress();
    return true;
  }
  std::string errorText;
  const int result = UploadByHttp(url.host, url.path, options.WebUser(), errorText,
                                  uploadProgress(host), fields, names, paths, secure,
                                  options.WebPort(), options.WebPassword(), proxyOf(options));
  // The progress display is closed whatever the result, before any warning is recorded.
  host.Progress().CloseProgress();
  return secure ? reportUpload(host, "HTTPS", eeWebHTTPSError, result, errorText)
                : reportUpload(host, "HTTP", eeWebHTTPError, result, errorText);
}

bool ftpStage(TWebStageHost& host) {
  const TZentraModuleOptions& options = host.Options();
  const TUrlParts url = SplitUrl(options.WebUrl());
  std::vector<std::string> names;
  std::vector<std::string> paths;
  splitFiles(host.AttachedFiles(), names, paths);
  std::string errorText;
  const int result =
      UploadByFtp(url.host, url.path, options.WebUser(), errorText, uploadProgress(host), names,
                  paths, options.WebPort(), options.WebPassword(), proxyOf(options));
  host.Progress().CloseProgress();
  return reportUpload(host, "FTP", eeWebFTPError, result, errorText);
}

// Bugzilla, FogBugz and Mantis modes get their own submitter; any other mode value that reaches
// here gets the base THTTPSendReport. The factory is moved into the submitter.
std::unique_ptr<THTTPSendReport> submitterFor(std::uint8_t mode, TConnectionFactory factory) {
  switch (mode) {
    case wsmBugzilla:
      return std::make_unique<THTTPBugzillaSendReport>(std::move(factory));
    case wsmFogBugz:
      return std::make_unique<THTTPFogBugzSendReport>(std::move(factory));
    case wsmMantis:
      return std::make_unique<THTTPMantisSendReport>(std::move(factory));
    default:
      return std::make_unique<THTTPSendReport>(std::move(factory));
  }
}

// The warning text of a failed tracker result.
std::size_t trackerWarningText(std::uint8_t result) {
  // Maps each failed tracker result to its text index; results without a case of their own share
  // the default text.
  switch (result) {
    case trInvalidLogin:
      return 148;
    case trInvalidSelection:
      return 150;
    case trInvalidSearch:
      return 149;
    case trInvalidInsert:
      return 151;
    case trInvalidModify:
      return 152;
    default:
      return 147;
  }
}

}  // namespace

// Fills a tracker entry from the exception facts and the options, sends it once and turns the
// result into feedback. trBugClosed shows the closed-entry box, and sets closedBoxShown, only when
// the send dialog flag is on. Every result above trBugClosed records a warning with its mapped
// text.
std::uint8_t SubmitToTracker(TWebStageHost& host, bool& closedBoxShown) {
  const TZentraModuleOptions& options = host.Options();
  const std::vector<TWebFile> files = host.AttachedFiles();
  const TTrackerFacts facts = host.TrackerFacts();

  TTrackerEntry entry;
  entry.version = facts.version;
  entry.className = facts.className;
  entry.message = facts.message;
  entry.identity = facts.identity;
  // BuildUrl combines the web address and the proxy with their credentials and ports into single
  // strings for the submitter.
  entry.address =
      BuildUrl(options.WebUrl(), options.WebUser(), options.WebPassword(), options.WebPort());
  entry.proxy = BuildUrl(options.ProxyHost(), options.ProxyUser(), options.ProxyPassword(),
                         static_cast<std::uint16_t>(options.ProxyPort()));
  entry.user = options.TrackerUser();
  entry.password = options.TrackerPassword();
  entry.project = options.TrackerProject();
  entry.category = options.TrackerCategory();
  entry.assignTo = options.TrackerAssignTo();
  // Only the first attached file goes with the entry; with no files the field stays empty.
  entry.file = files.empty() ? "" : files.front().path;
  // A non-empty account id becomes "ID=<id>"; an empty one leaves the field empty.
  entry.accountField = options.TrackerAccountId().empty() ? "" : "ID=" + options.TrackerAccountId();

  TSendProgress& progress = host.Progress();
  // Each connection the submitter opens reports to this progress display and reads its texts
  // through the host. The lambda holds references, so it is only used inside this call.
  const TConnectionFactory connectionClass = [&host, &progress](std::string_view address,
                                                                std::string_view proxy) {
    return std::unique_ptr<THTTPConnectionBase>(OpenConnection<THTTPConnection>(
        address, proxy, progress, [&host](std::size_t index) { return host.Text(index); }));
  };
  THTTPResponse response;
  std::uint8_t result = trUnknownError;
  try {
    result = submitterFor(options.WebSendMode(), connectionClass)->Send(entry, response);
  } catch (const std::exception& failure) {
    // A connection that cannot be made or closed fails this attempt like a refused page:
    // the warning names it, and the action-error event may ask for another attempt.
    progress.CloseProgress();
    host.ReportWarning(eeWebTrakerError, failure.what());
    return trUnknownError;
  }
  progress.CloseProgress();

  // A closed entry without the send dialog flag shows nothing, and because it is not above
  // trBugClosed it records no warning either.
  if (result == trBugClosed && hasFlag(options.SendFlags(), SendFlag::kShowSendDialog)) {
    host.ShowInformationBox(host.Text(kTextInformation), host.Text(kTextBugClosed));
    closedBoxShown = true;
  } else if (result > trBugClosed) {
    host.ReportWarning(eeWebTrakerError, host.Text(trackerWarningText(result)));
  }
  return result;
}

TWebStageResult SendByWeb(TWebStageHost& host) {
  TWebStageResult outcome;
  // A false execute flag from the before-web event skips the whole stage: no attempt runs, no
  // after-web event fires, and sent stays false.
  if (!host.ActionNotify(kActionBeforeWeb))
    return outcome;
  bool retry = false;
  do {
    const TZentraModuleOptions& options = host.Options();
    // ShowSendProgress gets true unless sending runs in a thread.
    host.Progress().ShowSendProgress(!hasFlag(options.SendFlags(), SendFlag::kSendInThread));
    const std::uint8_t mode = options.WebSendMode();
    if (mode == wsmHttp || mode == wsmHttps) {
      outcome.sent = httpStage(host, mode == wsmHttps);
    } else if (mode == wsmFtp) {
      outcome.sent = ftpStage(host);
    } else {
      // Any mode other than HTTP, HTTPS and FTP takes the tracker path; results up to trBugClosed
      // count as sent.
      outcome.sent = SubmitToTracker(host, outcome.closedBoxShown) <= trBugClosed;
    }
    // Only a failed attempt asks the action-error event; its retry flag repeats the loop with
    // freshly read options and files.
    retry = !outcome.sent && host.ActionError(kActionErrorWeb);
  } while (retry);
  // The after-web event fires once, after the last attempt, whatever the outcome.
  host.ActionNotify(kActionAfterWeb);
  return outcome;
}

}  // namespace zentralog
