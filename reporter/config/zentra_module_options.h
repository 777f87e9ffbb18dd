// The options record that drives the reporter for one module: dialogs, report and log
// contents, delivery, filters, after-error actions and the 158 customizable texts.
#ifndef REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_H_
#define REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reporter/config/customized_texts.h"
#include "reporter/config/zentra_exceptions_filters.h"

namespace zentralog {

// All 48 `ReportItems` bits set.
inline constexpr std::uint64_t kAllReportItems = 0xFFFF'FFFF'FFFFULL;

// The default sender address of e-mail.
inline constexpr std::string_view kDefaultSmtpFrom = "reports@zentralog.invalid";

// Every setter, `Assign`, `SetDefaults` and `LoadFromStream` count as a change. After a
// change made outside `Assign`/`SetDefaults`/`LoadFromStream` (or at their end), `Apply`
// runs when the object was created with notify on and `ModuleFileName` names the module
// this code runs in. Not thread-safe: the reporter reads options under its handling lock.
class TZentraModuleOptions {
 public:
  // Starts with the defaults and update depth 0.
  TZentraModuleOptions(std::string moduleFileName, bool notify);
  TZentraModuleOptions(const TZentraModuleOptions&) = delete;
  TZentraModuleOptions& operator=(const TZentraModuleOptions&) = delete;
  virtual ~TZentraModuleOptions();

  // The virtual operations, in their slot order.

  // Runs after a change of a notifying object; the base does nothing.
  virtual void Apply();
  virtual void SetHandlingEnabled(bool value);
  virtual void SetFreezeDetection(bool value);
  // Copies every option except `HandlingEnabled`, `ModuleFileName` and the notify flag.
  // Assigning the object itself does nothing; a null `other` throws EConvertError.
  virtual void Assign(const TZentraModuleOptions* other);
  virtual void SetDefaults();
  // Appends the options stream to `stream`.
  virtual void SaveToStream(std::vector<std::uint8_t>& stream) const;
  // Creates (or truncates) the file and writes the options stream; false on failure.
  virtual bool SaveToFile(const std::string& fileName) const;
  // Reads the options stream from the start of `stream`. False when it is truncated: the
  // options read before that point keep their new values, the rest keep theirs. On success
  // `consumed` (when not null) receives the stream's length in bytes.
  virtual bool LoadFromStream(std::span<const std::uint8_t> stream, std::size_t* consumed);
  // Reads the options stream from a file; false when it cannot be read or is truncated.
  virtual bool LoadFromFile(const std::string& fileName);

  const std::string& ModuleFileName() const { return moduleFileName_; }
  bool Notify() const { return notify_; }
  std::int32_t UpdateDepth() const { return updateDepth_; }

  bool HandlingEnabled() const { return handlingEnabled_; }
  bool FreezeDetection() const { return freezeDetection_; }
  std::uint8_t SpareByte() const { return spareByte_; }
  void SetSpareByte(std::uint8_t value) { store(spareByte_, value); }
  std::uint8_t LeadByte() const { return leadByte_; }
  void SetLeadByte(std::uint8_t value) { store(leadByte_, value); }
  bool FiltersEnabled() const { return filtersEnabled_; }
  void SetFiltersEnabled(bool value) { store(filtersEnabled_, value); }
  std::uint8_t ReportFlags() const { return reportFlags_; }
  void SetReportFlags(std::uint8_t value) { store(reportFlags_, value); }
  bool ReportInMailBody() const { return reportInMailBody_; }
  void SetReportInMailBody(bool value) { store(reportInMailBody_, value); }
  bool SaveLog() const { return saveLog_; }
  void SetSaveLog(bool value) { store(saveLog_, value); }
  std::uint8_t InitialPage() const { return initialPage_; }
  void SetInitialPage(std::uint8_t value) { store(initialPage_, value); }
  std::int32_t FreezeSeconds() const { return freezeSeconds_; }
  void SetFreezeSeconds(std::int32_t value) { store(freezeSeconds_, value); }
  const std::string& SmtpFrom() const { return smtpFrom_; }
  void SetSmtpFrom(std::string_view value) { store(smtpFrom_, std::string(value)); }
  const std::string& SmtpHost() const { return smtpHost_; }
  void SetSmtpHost(std::string_view value) { store(smtpHost_, std::string(value)); }
  std::uint16_t SmtpPort() const { return smtpPort_; }
  void SetSmtpPort(std::uint16_t value) { store(smtpPort_, value); }
  const std::string& SmtpUser() const { return smtpUser_; }
  void SetSmtpUser(std::string_view value) { store(smtpUser_, std::string(value)); }
  const std::string& SmtpPassword() const { return smtpPassword_; }
  void SetSmtpPassword(std::string_view value) { store(smtpPassword_, std::string(value)); }
  std::uint8_t AfterErrorAction() const { return afterErrorAction_; }
  void SetAfterErrorAction(std::uint8_t value) { store(afterErrorAction_, value); }
  std::int32_t LogErrorCount() const { return logErrorCount_; }
  void SetLogErrorCount(std::int32_t value);
  std::int32_t ActionOfferAfter() const { return actionOfferAfter_; }
  void SetActionOfferAfter(std::int32_t value) { store(actionOfferAfter_, value); }
  const std::string& MailTo() const { return mailTo_; }
  void SetMailTo(std::string_view value) { store(mailTo_, std::string(value)); }
  const std::string& MailSubject() const { return mailSubject_; }
  void SetMailSubject(std::string_view value) { store(mailSubject_, std::string(value)); }
  const std::string& MailBody() const { return mailBody_; }
  void SetMailBody(std::string_view value) { store(mailBody_, std::string(value)); }
  std::uint8_t MailSendMode() const { return mailSendMode_; }
  void SetMailSendMode(std::uint8_t value) { store(mailSendMode_, value); }
  std::uint64_t ReportItems() const { return reportItems_; }
  void SetReportItems(std::uint64_t value);
  const std::string& LogLocation() const { return logLocation_; }
  void SetLogLocation(std::string_view value) { store(logLocation_, std::string(value)); }
  std::uint8_t WebSendMode() const { return webSendMode_; }
  void SetWebSendMode(std::uint8_t value) { store(webSendMode_, value); }
  const std::string& ProxyHost() const { return proxyHost_; }
  void SetProxyHost(std::string_view value) { store(proxyHost_, std::string(value)); }
  const std::string& ProxyPassword() const { return proxyPassword_; }
  void SetProxyPassword(std::string_view value) { store(proxyPassword_, std::string(value)); }
  const std::string& ProxyUser() const { return proxyUser_; }
  void SetProxyUser(std::string_view value) { store(proxyUser_, std::string(value)); }
  std::int32_t ProxyPort() const { return proxyPort_; }
  void SetProxyPort(std::int32_t value) { store(proxyPort_, value); }
  const std::string& AttachedFiles() const { return attachedFiles_; }
  void SetAttachedFiles(std::string_view value) { store(attachedFiles_, std::string(value)); }
  std::uint16_t SendFlags() const { return sendFlags_; }
  void SetSendFlags(std::uint16_t value) { store(sendFlags_, value); }
  std::uint16_t DialogFlags() const { return dialogFlags_; }
  void SetDialogFlags(std::uint16_t value) { store(dialogFlags_, value); }
  std::int32_t AutoCloseSeconds() const { return autoCloseSeconds_; }
  void SetAutoCloseSeconds(std::int32_t value) { store(autoCloseSeconds_, value); }
  const std::string& SupportLink() const { return supportLink_; }
  void SetSupportLink(std::string_view value) { store(supportLink_, std::string(value)); }
  const std::string& WebErrorPage() const { return webErrorPage_; }
  void SetWebErrorPage(std::string_view value) { store(webErrorPage_, std::string(value)); }
  std::uint8_t StackFlags() const { return stackFlags_; }
  void SetStackFlags(std::uint8_t value) { store(stackFlags_, value); }
  std::uint16_t HandlingFlags() const { return handlingFlags_; }
  void SetHandlingFlags(std::uint16_t value) { store(handlingFlags_, value); }
  std::uint8_t BurstAction() const { return burstAction_; }
  void SetBurstAction(std::uint8_t value) { store(burstAction_, value); }
  std::int32_t BurstCount() const { return burstCount_; }
  void SetBurstCount(std::int32_t value) { store(burstCount_, value); }
  std::int32_t BurstMinutes() const { return burstMinutes_; }
  void SetBurstMinutes(std::int32_t value) { store(burstMinutes_, value); }
  std::uint8_t SpareFlags() const { return spareFlags_; }
  void SetSpareFlags(std::uint8_t value) { store(spareFlags_, value); }
  std::uint8_t DialogMode() const { return dialogMode_; }
  void SetDialogMode(std::uint8_t value) { store(dialogMode_, value); }
  const std::string& WebUrl() const { return webUrl_; }
  void SetWebUrl(std::string_view value) { store(webUrl_, std::string(value)); }
  const std::string& WebUser() const { return webUser_; }
  void SetWebUser(std::string_view value) { store(webUser_, std::string(value)); }
  const std::string& WebPassword() const { return webPassword_; }
  void SetWebPassword(std::string_view value) { store(webPassword_, std::string(value)); }
  std::uint16_t WebPort() const { return webPort_; }
  void SetWebPort(std::uint16_t value) { store(webPort_, value); }
  const std::string& TrackerUser() const { return trackerUser_; }
  void SetTrackerUser(std::string_view value) { store(trackerUser_, std::string(value)); }
  const std::string& TrackerPassword() const { return trackerPassword_; }
  void SetTrackerPassword(std::string_view value) { store(trackerPassword_, std::string(value)); }
  const std::string& TrackerAssignTo() const { return trackerAssignTo_; }
  void SetTrackerAssignTo(std::string_view value) { store(trackerAssignTo_, std::string(value)); }
  const std::string& TrackerProject() const { return trackerProject_; }
  void SetTrackerProject(std::string_view value) { store(trackerProject_, std::string(value)); }
  const std::string& TrackerCategory() const { return trackerCategory_; }
  void SetTrackerCategory(std::string_view value) { store(trackerCategory_, std::string(value)); }
  const std::string& TrackerAccountId() const { return trackerAccountId_; }
  void SetTrackerAccountId(std::string_view value) { store(trackerAccountId_, std::string(value)); }
  const std::string& ZipPassword() const { return zipPassword_; }
  void SetZipPassword(std::string_view value) { store(zipPassword_, std::string(value)); }

  TZentraExceptionsFilters& Filters() { return filters_; }
  const TZentraExceptionsFilters& Filters() const { return filters_; }

  // Text `index` (< kTextCount).
  const std::string& Text(std::size_t index) const { return texts_.at(index); }
  void SetText(std::size_t index, std::string_view value);
  const TCustomizedTexts& Texts() const { return texts_; }
  const std::string& LanguageName() const { return languageName_; }
  void SetLanguageName(std::string_view value) { store(languageName_, std::string(value)); }

  // The full log file name for `moduleFileName`, or for `ModuleFileName` when that is empty
  // (rules in log_file_name.h; the default folder is logFolder(), the computer the host).
  std::string LogFileName(std::string_view moduleFileName) const;

 protected:
  // Counts one change: publishes through `Apply` unless inside an update.
  void Changed();

  // Stores `value` in a field and counts the change.
  template <typename T>
  void store(T& field, T value) {
    field = std::move(value);
    Changed();
  }

  // For subclasses whose setters decide themselves when to count a change.
  void storeFreezeDetection(bool value) { freezeDetection_ = value; }
  void storeHandlingEnabled(bool value) { handlingEnabled_ = value; }

 private:
  friend class TZentraExceptionsFilters;
  class UpdateScope;

  template <typename Self, typename Visitor>
  static void visitStream(Self& self, Visitor& visitor);

  const std::string moduleFileName_;
  const bool notify_;
  const bool ownModule_;
  std::int32_t updateDepth_ = 0;

  bool handlingEnabled_ = true;
  bool freezeDetection_ = false;
  std::uint8_t spareByte_ = 0;
  std::uint8_t leadByte_{};
  bool filtersEnabled_{};
  std::uint8_t reportFlags_{};
  bool reportInMailBody_{};
  bool saveLog_{};
  std::uint8_t initialPage_{};
  std::int32_t freezeSeconds_{};
  std::string smtpFrom_;
  std::string smtpHost_;
  std::uint16_t smtpPort_{};
  std::string smtpUser_;
  std::string smtpPassword_;
  std::uint8_t afterErrorAction_{};
  std::int32_t logErrorCount_{};
  std::int32_t actionOfferAfter_{};
  std::string mailTo_;
  std::string mailSubject_;
  std::string mailBody_;
  std::uint8_t mailSendMode_{};
  std::uint64_t reportItems_{};
  std::string logLocation_;
  std::uint8_t webSendMode_{};
  std::string proxyHost_;
  std::string proxyPassword_;
  std::string proxyUser_;
  std::int32_t proxyPort_{};
  std::string attachedFiles_;
  std::uint16_t sendFlags_{};
  std::uint16_t dialogFlags_{};
  std::int32_t autoCloseSeconds_{};
  std::string supportLink_;
  std::string webErrorPage_;
  std::uint8_t stackFlags_{};
  std::uint16_t handlingFlags_{};
  std::uint8_t burstAction_{};
  std::int32_t burstCount_{};
  std::int32_t burstMinutes_{};
  std::uint8_t spareFlags_{};
  std::uint8_t dialogMode_{};
  std::string webUrl_;
  std::string webUser_;
  std::string webPassword_;
  std::uint16_t webPort_{};
  std::string trackerUser_;
  std::string trackerPassword_;
  std::string trackerAssignTo_;
  std::string trackerProject_;
  std::string trackerCategory_;
  std::string trackerAccountId_;
  std::string zipPassword_;
  TZentraExceptionsFilters filters_{*this};
  TCustomizedTexts texts_;
  std::string languageName_;
};

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ZENTRA_MODULE_OPTIONS_H_
