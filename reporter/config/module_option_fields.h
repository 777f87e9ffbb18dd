// The stored options of the options record, as one table that the accessors, the data
// members, the options stream, Assign, SetDefaults and the tools' Name=Value form expand.
#ifndef REPORTER_CONFIG_MODULE_OPTION_FIELDS_H_
#define REPORTER_CONFIG_MODULE_OPTION_FIELDS_H_

#include "reporter/config/option_flags.h"

namespace zentralog {

// How the tools show an option's number.
enum class OptionForm : std::uint8_t {
  kValue,   // a count, a choice or a switch
  kBitSet,  // flags, one per bit (option_flags.h names them)
};

}  // namespace zentralog

// ZENTRALOG_MODULE_OPTION_FIELDS(FIELD, FIELD_AFTER_FILTERS) expands one row per option:
//   FIELD(Name, Type, member, setter, form, defaultValue)
// - Name: the accessors are Name() and SetName(value).
// - Type: bool, std::uint8_t, std::uint16_t, std::int32_t, std::uint64_t (48 bits on the
//   stream) or std::string (read as const std::string&, set from std::string_view).
// - member: the data member that holds the value.
// - setter: STORE when SetName only stores the value and counts the change; OWN when the
//   class declares SetName itself (it adjusts the value or is virtual).
// - form: an OptionForm enumerator.
// - defaultValue: what SetDefaults sets, through SetName.
// Rows are in the options stream's order, except that rows passed to FIELD_AFTER_FILTERS
// come after the filter list on the stream. The tools list the rows in the table's order.
// After the table the stream holds the filters, the FIELD_AFTER_FILTERS rows, the texts
// and the language name, which have accessors of their own.
#define ZENTRALOG_MODULE_OPTION_FIELDS(FIELD, FIELD_AFTER_FILTERS)                                 \
  FIELD(LeadByte, std::uint8_t, leadByte_, STORE, kValue, 0)                                       \
  FIELD(FiltersEnabled, bool, filtersEnabled_, STORE, kValue, true)                                \
  FIELD(ReportFlags, std::uint8_t, reportFlags_, STORE, kBitSet,                                   \
        flagSet<std::uint8_t>(ReportFlag::kModulesAndProcesses, ReportFlag::kCpuAndAssembler))     \
  FIELD(ReportInMailBody, bool, reportInMailBody_, STORE, kValue, false)                           \
  FIELD(SaveLog, bool, saveLog_, STORE, kValue, true)                                              \
  FIELD(InitialPage, std::uint8_t, initialPage_, STORE, kValue, 0)                                 \
  FIELD(FreezeDetection, bool, freezeDetection_, OWN, kValue, false)                               \
  FIELD(FreezeSeconds, std::int32_t, freezeSeconds_, STORE, kValue, 60)                            \
  FIELD(SmtpFrom, std::string, smtpFrom_, STORE, kValue, kDefaultSmtpFrom)                         \
  FIELD(SmtpHost, std::string, smtpHost_, STORE, kValue, "")                                       \
  FIELD(SmtpPort, std::uint16_t, smtpPort_, STORE, kValue, 25)                                     \
  FIELD(SmtpUser, std::string, smtpUser_, STORE, kValue, "")                                       \
  FIELD(SmtpPassword, std::string, smtpPassword_, STORE, kValue, "")                               \
  FIELD(AfterErrorAction, std::uint8_t, afterErrorAction_, STORE, kValue, 2)                       \
  FIELD(LogErrorCount, std::int32_t, logErrorCount_, OWN, kValue, 32)                              \
  FIELD(ActionOfferAfter, std::int32_t, actionOfferAfter_, STORE, kValue, 3)                       \
  FIELD(MailTo, std::string, mailTo_, STORE, kValue, "")                                           \
  FIELD(MailSubject, std::string, mailSubject_, STORE, kValue, "")                                 \
  FIELD_AFTER_FILTERS(MailBody, std::string, mailBody_, STORE, kValue, "")                         \
  FIELD(MailSendMode, std::uint8_t, mailSendMode_, STORE, kValue, 0)                               \
  FIELD(ReportItems, std::uint64_t, reportItems_, OWN, kBitSet, kAllReportItems)                   \
  FIELD(LogLocation, std::string, logLocation_, STORE, kValue, "")                                 \
  FIELD(WebSendMode, std::uint8_t, webSendMode_, STORE, kValue, 0)                                 \
  FIELD(ProxyHost, std::string, proxyHost_, STORE, kValue, "")                                     \
  FIELD(ProxyPassword, std::string, proxyPassword_, STORE, kValue, "")                             \
  FIELD(ProxyUser, std::string, proxyUser_, STORE, kValue, "")                                     \
  FIELD(ProxyPort, std::int32_t, proxyPort_, STORE, kValue, 0)                                     \
  FIELD(AttachedFiles, std::string, attachedFiles_, STORE, kValue, "")                             \
  FIELD(SendFlags, std::uint16_t, sendFlags_, STORE, kBitSet,                                      \
        flagSet<std::uint16_t>(SendFlag::kShowSendDialog, SendFlag::kAttachScreenshot,             \
                               SendFlag::kAttachLastHtmlPage))                                     \
  FIELD(DialogFlags, std::uint16_t, dialogFlags_, STORE, kBitSet,                                  \
        flagSet<std::uint16_t>(DialogFlag::kSendChecked, DialogFlag::kScreenshotChecked,           \
                               DialogFlag::kShowCopyOption, DialogFlag::kShowDetails,              \
                               DialogFlag::kShowSendOption, DialogFlag::kShowScreenshotOption))    \
  FIELD(AutoCloseSeconds, std::int32_t, autoCloseSeconds_, STORE, kValue, 0)                       \
  FIELD(SupportLink, std::string, supportLink_, STORE, kValue, "")                                 \
  FIELD(WebErrorPage, std::string, webErrorPage_, STORE, kValue, defaultWebErrorPage())            \
  FIELD(StackFlags, std::uint8_t, stackFlags_, STORE, kBitSet,                                     \
        flagSet<std::uint8_t>(StackFlag::kShowProcedureRows, StackFlag::kShowUnitRows,             \
                              StackFlag::kStackOfLibraryThreads, StackFlag::kStackOfOtherThreads)) \
  FIELD(HandlingFlags, std::uint16_t, handlingFlags_, STORE, kBitSet,                              \
        flagSet<std::uint16_t>(HandlingFlag::kUseMainModuleOptions,                                \
                               HandlingFlag::kCopyReportOnSendFailure,                             \
                               HandlingFlag::kCaptureHandledOsExceptions))                         \
  FIELD(SpareByte, std::uint8_t, spareByte_, STORE, kValue, 30)                                    \
  FIELD(BurstAction, std::uint8_t, burstAction_, STORE, kValue, 2)                                 \
  FIELD(BurstCount, std::int32_t, burstCount_, STORE, kValue, 10)                                  \
  FIELD(BurstMinutes, std::int32_t, burstMinutes_, STORE, kValue, 1)                               \
  FIELD(SpareFlags, std::uint8_t, spareFlags_, STORE, kValue, 1)                                   \
  FIELD(DialogMode, std::uint8_t, dialogMode_, STORE, kValue, 2)                                   \
  FIELD(WebUrl, std::string, webUrl_, STORE, kValue, "")                                           \
  FIELD(WebUser, std::string, webUser_, STORE, kValue, "")                                         \
  FIELD(WebPassword, std::string, webPassword_, STORE, kValue, "")                                 \
  FIELD(WebPort, std::uint16_t, webPort_, STORE, kValue, 8080)                                     \
  FIELD(TrackerUser, std::string, trackerUser_, STORE, kValue, "")                                 \
  FIELD(TrackerPassword, std::string, trackerPassword_, STORE, kValue, "")                         \
  FIELD(TrackerAssignTo, std::string, trackerAssignTo_, STORE, kValue, "")                         \
  FIELD(TrackerProject, std::string, trackerProject_, STORE, kValue, "")                           \
  FIELD(TrackerCategory, std::string, trackerCategory_, STORE, kValue, "")                         \
  FIELD(TrackerAccountId, std::string, trackerAccountId_, STORE, kValue, "")                       \
  FIELD(ZipPassword, std::string, zipPassword_, STORE, kValue, "")

#endif  // REPORTER_CONFIG_MODULE_OPTION_FIELDS_H_
