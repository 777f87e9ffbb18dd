// Bit numbers of the options' bit sets, building a set and testing one bit.
#ifndef REPORTER_CONFIG_OPTION_FLAGS_H_
#define REPORTER_CONFIG_OPTION_FLAGS_H_

#include <cstdint>

namespace zentralog {

enum class ReportFlag : std::uint8_t {
  kCountDuplicates = 0,
  kAskReproduceSteps = 1,
  kDiscardLogOfOtherVersion = 2,
  kComputerNameInLogName = 3,
  kModulesAndProcesses = 4,
  kCpuAndAssembler = 5,
};

enum class SendFlag : std::uint8_t {
  kShowSendDialog = 0,
  kShowSendResult = 1,
  kSendEntireLog = 2,
  kAttachXmlLog = 3,
  kAttachScreenshot = 4,
  kScreenshotActiveWindow = 5,
  kAttachLastHtmlPage = 6,
  kSendInThread = 7,
  kStampAttachmentDate = 8,
  kStampAttachmentComputer = 9,
};

enum class DialogFlag : std::uint8_t {
  kSendChecked = 0,
  kScreenshotChecked = 1,
  kShowCopyOption = 2,
  kShowDetails = 3,
  kStartExpanded = 4,
  kStayOnTop = 5,
  kCustomCaption = 6,
  kShowSendOption = 7,
  kShowScreenshotOption = 8,
  kShowCustomButton = 9,
};

enum class StackFlag : std::uint8_t {
  kShowProcedureRows = 0,
  kShowUnitRows = 1,
  kStackOfLibraryThreads = 2,
  kStackOfOtherThreads = 3,
};

enum class HandlingFlag : std::uint8_t {
  kSuspendLibraryThreads = 0,
  kKeepMainThreadRunning = 1,
  kSuspendOtherThreads = 2,
  kUseMainModuleOptions = 3,
  kCopyReportOnSendFailure = 4,
  kKeepFailedReports = 5,
  kCaptureHandledOsExceptions = 6,
  kCallStandardHandling = 7,
  kReportHandledExceptions = 8,
};

// The set of type `Bits` with exactly the bits `bits` on.
template <typename Bits, typename... Bit>
constexpr Bits flagSet(Bit... bits) {
  return static_cast<Bits>(((std::uint64_t{1} << static_cast<unsigned>(bits)) | ... | 0U));
}

// Whether bit `bit` of the set `flags` is on; `ReportItems` bits are plain numbers 0 to 47.
template <typename Bits, typename Bit>
constexpr bool hasFlag(Bits flags, Bit bit) {
  return ((static_cast<std::uint64_t>(flags) >> static_cast<unsigned>(bit)) & 1U) != 0;
}

}  // namespace zentralog

#endif  // REPORTER_CONFIG_OPTION_FLAGS_H_
