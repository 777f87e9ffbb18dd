// Parsers of the operating system's text files that describe the computer: memory, processor,
// up time, release, routes, name servers, capabilities, processes, printers. They work on
// text read elsewhere, so tests can feed recorded files.
#ifndef REPORTER_REPORT_SYSTEM_TEXT_PARSERS_H_
#define REPORTER_REPORT_SYSTEM_TEXT_PARSERS_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/report/captured_report.h"

namespace zentralog {

struct MemoryFigures {
  std::uint64_t total = 0;      // bytes; 0 when not given
  std::uint64_t available = 0;  // bytes; 0 when not given
};

// "MemTotal:" and "MemAvailable:" of a meminfo text (kB values).
MemoryFigures parseMemInfo(std::string_view text);

// The first "model name" of a cpuinfo text, trimmed; else the "vendor_id"; else
// "Unknown processor".
std::string parseProcessorName(std::string_view text);

// The first number of an uptime text (seconds since start); nothing when there is none.
std::optional<std::chrono::milliseconds> parseUptime(std::string_view text);

// The value of PRETTY_NAME in an os-release text, quotes and escapes removed; "" when absent.
std::string parsePrettyName(std::string_view text);

// The gateway of the default route of every interface in a route table text, as dotted
// addresses by interface name.
std::map<std::string, std::string> parseDefaultGateways(std::string_view text);

// The IPv4 "nameserver" addresses of a resolver configuration, in order.
std::vector<std::string> parseNameServers(std::string_view text);

// The capability sets of a process status text.
struct CapabilitySets {
  std::uint64_t effective = 0;
  std::uint64_t bounding = 0;
};
std::optional<CapabilitySets> parseCapabilities(std::string_view statusText);

// The highest capability number the kernel knows: the number of a cap_last_cap text, else
// the highest capability of the bounding set.
unsigned lastCapability(std::string_view capLastCapText, const CapabilitySets& sets);

// One entry per capability from 0 to `last`, in number order, on when it is effective.
std::vector<ReportPrivilege> privilegesOf(std::uint64_t effective, unsigned last);

// The facts of a process's stat line.
struct ProcessStat {
  std::string name;  // the command name
  int nice = 0;
  bool realTime = false;  // scheduled under a real-time policy
  std::uint32_t threads = 0;
  std::uint64_t residentPages = 0;
};
std::optional<ProcessStat> parseProcessStat(std::string_view text);

// The full name of a passwd GECOS field: the text before the first ",".
std::string gecosFullName(std::string_view gecos);

// The default printer of an lpoptions text ("Default NAME" or "Default NAME/INSTANCE"); ""
// when none is set.
std::string parseDefaultPrinter(std::string_view lpoptions);

// The name in the "<DefaultPrinter NAME>" section of a print server's printers
// configuration; "" when there is none.
std::string parseServerDefaultPrinter(std::string_view printersConf);

// The quoted value of "*FileVersion:" in a printer's PPD text; "" when absent.
std::string parsePpdFileVersion(std::string_view ppd);

// The language and codeset of a locale name such as "pt_BR.UTF-8@euro": the English name of
// the language ("Portuguese"; "" when unknown, and for "C" and "POSIX") and the codeset.
struct LocaleNames {
  std::string language;
  std::string codeset;
};
LocaleNames parseLocaleName(std::string_view locale);

}  // namespace zentralog

#endif  // REPORTER_REPORT_SYSTEM_TEXT_PARSERS_H_
