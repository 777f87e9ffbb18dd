#include "reporter/config/zentra_module_options.h"

#include <fstream>

#include "reporter/config/log_file_name.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/options_stream.h"
#include "reporter/config/own_module.h"
#include "reporter/config/user_folders.h"
#include "reporter/config/zentra_errors.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

// An options file larger than this is not an options file.
constexpr std::streamsize kMaxOptionsFileSize = 64 * 1024 * 1024;

class SaveVisitor final {
 public:
  explicit SaveVisitor(std::vector<std::uint8_t>& out) : writer_(out) {}

  void field(const bool& value) { writer_.putU8(value ? 1 : 0); }
  void field(const std::uint8_t& value) { writer_.putU8(value); }
  void field(const std::uint16_t& value) { writer_.putU16(value); }
  void field(const std::int32_t& value) { writer_.putI32(value); }
  void field(const std::string& value) { writer_.putText(value); }
  void reportItems(const std::uint64_t& value) { writer_.putU48(value); }
  void freezeDetection(const TZentraModuleOptions& options) { field(options.FreezeDetection()); }
  void logErrorCount(const TZentraModuleOptions& options) { field(options.LogErrorCount()); }

  void filters(const TZentraExceptionsFilters& filters) {
    writer_.putI32(static_cast<std::int32_t>(filters.Count()));
    for (const TZentraExceptionFilter& filter : filters) {
      field(filter.FilterActive);
      field(filter.FilterClassName);
      field(filter.FilterMessage);
      field(filter.FilterExceptionKind);
      field(filter.FilterDialog);
      field(filter.FilterHandler);
      field(filter.FilterAction);
    }
  }

 private:
  OptionsStreamWriter writer_;
};

// Throws StreamTruncated at the first field that runs past the data; what was read before
// that point stays stored.
class LoadVisitor final {
 public:
  explicit LoadVisitor(std::span<const std::uint8_t> data) : reader_(data) {}

  void field(bool& value) { value = reader_.getU8() != 0; }
  void field(std::uint8_t& value) { value = reader_.getU8(); }
  void field(std::uint16_t& value) { value = reader_.getU16(); }
  void field(std::int32_t& value) { value = reader_.getI32(); }
  void field(std::string& value) { value = reader_.getText(); }
  void reportItems(std::uint64_t& value) { value = reader_.getU48(); }
  void freezeDetection(TZentraModuleOptions& options) {
    options.SetFreezeDetection(reader_.getU8() != 0);
  }
  void logErrorCount(TZentraModuleOptions& options) { options.SetLogErrorCount(reader_.getI32()); }

  void filters(TZentraExceptionsFilters& filters) {
    filters.Clear();
    const std::int32_t count = reader_.getI32();
    for (std::int32_t i = 0; i < count; ++i) {
      TZentraExceptionFilter filter;
      field(filter.FilterActive);
      field(filter.FilterClassName);
      field(filter.FilterMessage);
      field(filter.FilterExceptionKind);
      field(filter.FilterDialog);
      field(filter.FilterHandler);
      field(filter.FilterAction);
      filters.Add(filter);
    }
  }

  std::size_t position() const { return reader_.position(); }

 private:
  OptionsStreamReader reader_;
};

}  // namespace

// Raises the update depth for its lifetime.
class TZentraModuleOptions::UpdateScope final {
 public:
  explicit UpdateScope(TZentraModuleOptions& options) : options_(options) {
    ++options_.updateDepth_;
  }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;
  ~UpdateScope() { --options_.updateDepth_; }

 private:
  TZentraModuleOptions& options_;
};

TZentraModuleOptions::TZentraModuleOptions(std::string moduleFileName, bool notify)
    : moduleFileName_(std::move(moduleFileName)),
      notify_(notify),
      ownModule_(notify_ && namesCurrentModule(moduleFileName_)) {
  SetDefaults();
}

TZentraModuleOptions::~TZentraModuleOptions() = default;

void TZentraModuleOptions::Changed() {
  if (updateDepth_ <= 0 && notify_ && ownModule_) {
    Apply();
  }
}

void TZentraModuleOptions::Apply() {}

void TZentraModuleOptions::SetHandlingEnabled(bool value) {
  store(handlingEnabled_, value);
}

void TZentraModuleOptions::SetFreezeDetection(bool value) {
  store(freezeDetection_, value);
}

void TZentraModuleOptions::SetLogErrorCount(std::int32_t value) {
  store(logErrorCount_, value == 0 ? 1 : value);
}

void TZentraModuleOptions::SetText(std::size_t index, std::string_view value) {
  store(texts_.at(index), std::string(value));
}

void TZentraModuleOptions::SetReportItems(std::uint64_t value) {
  store(reportItems_, value & kAllReportItems);  // the set has 48 bits
}

// The stream's field order; both directions walk it, so they cannot drift apart.
template <typename Self, typename Visitor>
void TZentraModuleOptions::visitStream(Self& self, Visitor& v) {
  v.field(self.leadByte_);
  v.field(self.filtersEnabled_);
  v.field(self.reportFlags_);
  v.field(self.reportInMailBody_);
  v.field(self.saveLog_);
  v.field(self.initialPage_);
  v.freezeDetection(self);
  v.field(self.freezeSeconds_);
  v.field(self.smtpFrom_);
  v.field(self.smtpHost_);
  v.field(self.smtpPort_);
  v.field(self.smtpUser_);
  v.field(self.smtpPassword_);
  v.field(self.afterErrorAction_);
  v.logErrorCount(self);
  v.field(self.actionOfferAfter_);
  v.field(self.mailTo_);
  v.field(self.mailSubject_);
  v.field(self.mailSendMode_);
  v.reportItems(self.reportItems_);
  v.field(self.logLocation_);
  v.field(self.webSendMode_);
  v.field(self.proxyHost_);
  v.field(self.proxyPassword_);
  v.field(self.proxyUser_);
  v.field(self.proxyPort_);
  v.field(self.attachedFiles_);
  v.field(self.sendFlags_);
  v.field(self.dialogFlags_);
  v.field(self.autoCloseSeconds_);
  v.field(self.supportLink_);
  v.field(self.webErrorPage_);
  v.field(self.stackFlags_);
  v.field(self.handlingFlags_);
  v.field(self.spareByte_);
  v.field(self.burstAction_);
  v.field(self.burstCount_);
  v.field(self.burstMinutes_);
  v.field(self.spareFlags_);
  v.field(self.dialogMode_);
  v.field(self.webUrl_);
  v.field(self.webUser_);
  v.field(self.webPassword_);
  v.field(self.webPort_);
  v.field(self.trackerUser_);
  v.field(self.trackerPassword_);
  v.field(self.trackerAssignTo_);
  v.field(self.trackerProject_);
  v.field(self.trackerCategory_);
  v.field(self.trackerAccountId_);
  v.field(self.zipPassword_);
  v.filters(self.filters_);
  v.field(self.mailBody_);
  for (auto& text : self.texts_) {
    v.field(text);
  }
  v.field(self.languageName_);
}

void TZentraModuleOptions::Assign(const TZentraModuleOptions* other) {
  if (other == nullptr) {
    throw EConvertError("Impossible to assign nil as TZentraModuleOptions.");
  }
  if (other == this) {
    return;
  }
  {
    UpdateScope update(*this);
    filters_.Clear();
    for (const TZentraExceptionFilter& filter : other->Filters()) {
      filters_.Add(filter);
    }
    for (std::size_t i = 0; i < kTextCount; ++i) {
      SetText(i, other->Text(i));
    }
    SetLanguageName(other->LanguageName());
    SetFreezeDetection(other->FreezeDetection());
    SetLeadByte(other->LeadByte());
    SetFiltersEnabled(other->FiltersEnabled());
    SetReportFlags(other->ReportFlags());
    SetReportInMailBody(other->ReportInMailBody());
    SetSaveLog(other->SaveLog());
    SetInitialPage(other->InitialPage());
    SetFreezeSeconds(other->FreezeSeconds());
    SetSmtpFrom(other->SmtpFrom());
    SetSmtpHost(other->SmtpHost());
    SetSmtpPort(other->SmtpPort());
    SetSmtpUser(other->SmtpUser());
    SetSmtpPassword(other->SmtpPassword());
    SetAfterErrorAction(other->AfterErrorAction());
    SetLogErrorCount(other->LogErrorCount());
    SetActionOfferAfter(other->ActionOfferAfter());
    SetMailTo(other->MailTo());
    SetMailSubject(other->MailSubject());
    SetMailBody(other->MailBody());
    SetMailSendMode(other->MailSendMode());
    SetReportItems(other->ReportItems());
    SetLogLocation(other->LogLocation());
    SetWebSendMode(other->WebSendMode());
    SetProxyHost(other->ProxyHost());
    SetProxyPassword(other->ProxyPassword());
    SetProxyUser(other->ProxyUser());
    SetProxyPort(other->ProxyPort());
    SetAttachedFiles(other->AttachedFiles());
    SetSendFlags(other->SendFlags());
    SetDialogFlags(other->DialogFlags());
    SetAutoCloseSeconds(other->AutoCloseSeconds());
    SetSupportLink(other->SupportLink());
    SetWebErrorPage(other->WebErrorPage());
    SetStackFlags(other->StackFlags());
    SetHandlingFlags(other->HandlingFlags());
    SetBurstAction(other->BurstAction());
    SetBurstCount(other->BurstCount());
    SetBurstMinutes(other->BurstMinutes());
    SetSpareFlags(other->SpareFlags());
    SetDialogMode(other->DialogMode());
    SetWebUrl(other->WebUrl());
    SetWebUser(other->WebUser());
    SetWebPassword(other->WebPassword());
    SetWebPort(other->WebPort());
    SetTrackerUser(other->TrackerUser());
    SetTrackerPassword(other->TrackerPassword());
    SetTrackerAssignTo(other->TrackerAssignTo());
    SetTrackerProject(other->TrackerProject());
    SetTrackerCategory(other->TrackerCategory());
    SetTrackerAccountId(other->TrackerAccountId());
    SetZipPassword(other->ZipPassword());
    spareByte_ = other->SpareByte();
  }
  Changed();
}

void TZentraModuleOptions::SetDefaults() {
  {
    UpdateScope update(*this);
    for (std::size_t i = 0; i < kTextCount; ++i) {
      SetText(i, defaultText(i));
    }
    SetLanguageName(kDefaultLanguageName);
    SetFreezeDetection(false);
    SetLeadByte(0);
    SetFiltersEnabled(true);
    SetReportFlags(0x30);
    SetReportInMailBody(false);
    SetSaveLog(true);
    SetInitialPage(0);
    SetFreezeSeconds(60);
    SetSmtpFrom(kDefaultSmtpFrom);
    SetSmtpHost({});
    SetSmtpPort(25);
    SetSmtpUser({});
    SetSmtpPassword({});
    SetAfterErrorAction(2);
    SetLogErrorCount(32);
    SetActionOfferAfter(3);
    SetMailTo({});
    SetMailSubject({});
    SetMailBody({});
    SetMailSendMode(0);
    SetReportItems(kAllReportItems);
    SetLogLocation({});
    SetWebSendMode(0);
    SetProxyHost({});
    SetProxyPassword({});
    SetProxyUser({});
    SetProxyPort(0);
    SetAttachedFiles({});
    SetSendFlags(0x0051);
    SetDialogFlags(0x018F);
    SetAutoCloseSeconds(0);
    SetSupportLink({});
    SetWebErrorPage(defaultWebErrorPage());
    SetStackFlags(0x0F);
    SetHandlingFlags(0x0058);
    SetBurstAction(2);
    SetBurstCount(10);
    SetBurstMinutes(1);
    SetSpareFlags(1);
    SetDialogMode(2);
    SetWebUrl({});
    SetWebUser({});
    SetWebPassword({});
    SetWebPort(8080);
    SetTrackerUser({});
    SetTrackerPassword({});
    SetTrackerAssignTo({});
    SetTrackerProject({});
    SetTrackerCategory({});
    SetTrackerAccountId({});
    SetZipPassword({});
    SetSpareByte(30);
    filters_.Clear();
    SetHandlingEnabled(true);
  }
  Changed();
}

std::string TZentraModuleOptions::LogFileName(std::string_view moduleFileName) const {
  LogFileNameParts parts;
  parts.moduleFileName = moduleFileName.empty() ? moduleFileName_ : std::string(moduleFileName);
  parts.logLocation = logLocation_;
  parts.computerNameInLogName = hasFlag(reportFlags_, ReportFlag::kComputerNameInLogName);
  if (parts.computerNameInLogName) {
    parts.computerName = computerName();
  }
  parts.defaultFolder = logFolder();
  return composeLogFileName(parts);
}

void TZentraModuleOptions::SaveToStream(std::vector<std::uint8_t>& stream) const {
  SaveVisitor visitor(stream);
  visitStream(*this, visitor);
}

bool TZentraModuleOptions::SaveToFile(const std::string& fileName) const {
  std::vector<std::uint8_t> stream;
  SaveToStream(stream);
  return writeWholeFile(fileName, stream);
}

bool TZentraModuleOptions::LoadFromStream(std::span<const std::uint8_t> stream,
                                          std::size_t* consumed) {
  bool complete = true;
  {
    UpdateScope update(*this);
    LoadVisitor visitor(stream);
    try {
      visitStream(*this, visitor);
      if (consumed != nullptr) {
        *consumed = visitor.position();
      }
    } catch (const StreamTruncated&) {
      complete = false;
    }
  }
  Changed();
  return complete;
}

bool TZentraModuleOptions::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  char buffer[64 * 1024];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    if (static_cast<std::streamsize>(bytes.size()) > kMaxOptionsFileSize) {
      return false;
    }
  }
  return LoadFromStream(bytes, nullptr);
}

}  // namespace zentralog
