// The general part of the bug report: the application, the exception, the user, the active
// controls, the computer, the operating system and the network.
#include <cstdio>
#include <string>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/report/log_item.h"
#include "reporter/report/report_sections.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

constexpr std::size_t kComputerNameLength = 15;
// Privilege names shorter than this are padded so the " - ON" and " - OFF" column lines up; longer
// names are kept whole.
constexpr std::size_t kPrivilegeNameWidth = 31;

// "name - (description)", or the name alone without a description.
std::string nameAndDescription(std::string_view path, std::string_view description) {
  std::string text(fileNameOf(path));
  if (!description.empty()) {
    text += " - (" + std::string(description) + ")";
  }
  return text;
}

// Each parameter is wrapped in double quotes and separated from the next by one blank; no
// parameters give "".
std::string quotedParameters(const std::vector<std::string>& parameters) {
  std::string text;
  for (const std::string& parameter : parameters) {
    if (!text.empty()) {
      text += ' ';
    }
    text += '"' + parameter + '"';
  }
  return text;
}

std::string withFinalPeriod(std::string message) {
  // An empty message stays empty instead of becoming ".".
  if (!message.empty() && !message.ends_with('.')) {
    message += '.';
  }
  return message;
}

std::string displayMode(const SystemFacts& system) {
  // Width, height and depth are all needed; the dpi is a field of its own.
  if (!system.displayWidth || !system.displayHeight || !system.displayDepth) {
    return {};
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d x %d, %d bit", *system.displayWidth, *system.displayHeight,
                *system.displayDepth);
  return text;
}

template <typename T, typename Format>
std::string formatIfKnown(const std::optional<T>& value, Format format) {
  return value ? format(*value) : std::string();
}

std::string megabytesIfKnown(std::uint64_t bytes) {
  // 0 stands for unknown and shows as empty.
  return bytes == 0 ? std::string() : formatMegabytes(bytes);
}

// Joins the adapter entries, each followed by " - ", without the final " - ".
void appendEntry(std::string& text, std::string_view entry) {
  text += entry;
  text += " - ";
}

void dropFinalSeparator(std::string& text) {
  if (text.ends_with(" - ")) {
    text.resize(text.size() - 3);
  }
}

}  // namespace

NetworkTexts formatNetwork(const std::optional<std::vector<ReportAdapter>>& adapters) {
  NetworkTexts texts;
  if (!adapters) {
    return texts;
  }
  for (const ReportAdapter& adapter : *adapters) {
    const std::vector<std::string>& dns = adapter.dnsServers;
    appendEntry(texts.addresses, formatIpAddress(adapter.address));
    appendEntry(texts.masks, formatIpAddress(adapter.mask));
    appendEntry(texts.gateways, formatIpAddress(adapter.gateway));
    appendEntry(texts.firstDns, formatIpAddress(dns.empty() ? "" : dns[0]));
    appendEntry(texts.secondDns, formatIpAddress(dns.size() < 2 ? "" : dns[1]));
    // The DHCP state carries its own blank padding and separator instead of going through
    // appendEntry.
    texts.dhcp += adapter.dhcp ? "ON              - " : "OFF             - ";
  }
  // After the loop every non-empty text ends with " - "; removing it leaves the entries joined by
  // separators only.
  for (std::string* text : {&texts.addresses, &texts.masks, &texts.gateways, &texts.firstDns,
                            &texts.secondDns, &texts.dhcp}) {
    dropFinalSeparator(*text);
  }
  return texts;
}

std::string formatPrivileges(const std::vector<ReportPrivilege>& privileges) {
  std::string text;
  for (const ReportPrivilege& privilege : privileges) {
    text += privilege.name;
    if (privilege.name.size() < kPrivilegeNameWidth) {
      text.append(kPrivilegeNameWidth - privilege.name.size(), ' ');
    }
    // Each privilege gets its own line, so the value is multi-line, and AddField stores it in the
    // item layout.
    text += privilege.enabled ? " - ON\r\n" : " - OFF\r\n";
  }
  return text;
}

std::string composeGeneralPart(const CapturedReport& report, const TZentraModuleOptions& options) {
  const SystemFacts& system = report.system;
  const NetworkTexts network = formatNetwork(system.adapters);
  const std::uint64_t items = options.ReportItems();
  // Starting at 0 numbers the seven headers 1 to 7; the inserted custom and request sections
  // continue with 8.
  TLogItem item(0);
  const auto header = [&](std::size_t text) { item.AddHeader(options.Text(text)); };
  // A field shows only when its bit of ReportItems is set and alsoShown holds. A hidden field
  // still takes its number, so the numbers stay the same whatever the switches.
  const auto field = [&](std::size_t text, const std::string& value, unsigned bit,
                         bool alsoShown = true) {
    item.AddField(options.Text(text), value, alsoShown && hasFlag(items, bit));
  };

  header(37);
  field(38, formatDateTime(report.startDate), 0);
  field(39, nameAndDescription(report.programFile, report.programDescription), 1);
  field(40, report.programVersion, 2);
  field(41, quotedParameters(report.parameters), 3);
  field(42, formatIfKnown(report.compilationDate, formatDateTime), 4);
  field(43, formatDuration(report.upTime), 5);

  header(44);
  field(45, formatDateTime(report.exceptionDate), 6);
  // Address 0 shows as empty rather than as 16 zeros.
  field(46, report.exceptionAddress == 0 ? "" : formatHex(report.exceptionAddress, 16), 7);
  field(47,
        report.exceptionModuleFile.empty()
            ? ""
            : nameAndDescription(report.exceptionModuleFile, report.exceptionModuleDescription),
        8);
  field(48, report.exceptionModuleVersion, 9);
  field(49, report.exceptionType, 10);
  field(50, withFinalPeriod(report.exceptionMessage), 11);
  field(51, report.errorId, 12);
  // These three fields have fixed values here, and bits 13 to 15 switch them like the others.
  field(52, "1", 13);
  field(53, "New", 14);
  field(54, "", 15);

  header(55);
  field(56, system.userId, 16);
  field(57, system.userName, 17);
  field(58, report.userEmail, 18);
  // The company uses bit 20 and the privileges bit 19, so here the bit order differs from the
  // field order.
  field(59, system.userCompany, 20);
  field(60, formatPrivileges(system.privileges), 19);

  // A console program hides the four active-form and active-control fields whatever their bits.
  const bool controlsShown = !report.consoleProgram;
  header(61);
  field(62, report.activeFormClass, 21, controlsShown);
  field(63, singleLine(report.activeFormText), 22, controlsShown);
  field(64, report.activeControlClass, 23, controlsShown);
  field(65, singleLine(report.activeControlText), 24, controlsShown);

  header(66);
  // The name is cut to its first 15 characters; a shorter name is kept as it is.
  field(67, system.computerName.substr(0, kComputerNameLength), 25);
  field(68, megabytesIfKnown(system.totalMemory), 26);
  field(69, megabytesIfKnown(system.freeMemory), 27);
  const auto gigabytes = [&](std::uint64_t bytes) {
    return formatGigabytes(bytes, system.decimalSeparator);
  };
  field(70, formatIfKnown(system.totalDisk, gigabytes), 28);
  field(71, formatIfKnown(system.freeDisk, gigabytes), 29);
  field(72, formatIfKnown(system.systemUpTime, formatDuration), 30);
  field(73, system.processor, 31);
  field(74, displayMode(system), 32);
  field(75, formatIfKnown(system.displayDpi, [](int dpi) { return std::to_string(dpi); }), 33);
  field(76, system.videoCard, 34);
  field(77, system.printer, 35);

  header(78);
  field(79, system.osType, 36);
  field(80, system.osBuild, 37);
  field(81, system.osUpdate, 38);
  field(82, system.osLanguage, 39);
  field(83, system.osCharset, 40);

  header(84);
  field(85, network.addresses, 41);
  field(86, network.masks, 42);
  field(87, network.gateways, 43);
  field(88, network.firstDns, 44);
  field(89, network.secondDns, 45);
  field(90, network.dhcp, 46);

  // The fixed first line and an empty line come before the sections, and insertAfterGeneralPart
  // counts this whole text as the general part.
  return "ZentraLog 6.0.6\r\n\r\n" + item.Render();
}

}  // namespace zentralog
