// The computer's facts on Linux: passwd, /proc, statvfs, the X11 screen, /sys/class/drm,
// CUPS options, os-release, uname, the locale, getifaddrs, the route table, the resolver
// configuration and DHCP lease files.
#include "reporter/report/system_facts.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <langinfo.h>
#include <locale.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "reporter/config/user_folders.h"
#include "reporter/report/system_devices_linux.h"
#include "reporter/report/system_text_parsers.h"
#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

namespace fs = std::filesystem;

// The account comes from getpwuid_r for the real user id with a 4096-byte buffer. If the lookup
// fails or finds no entry, userId and userName keep their defaults. The full name is the GECOS
// text up to its first comma.
void readUser(SystemFacts& facts) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    facts.userId = entry.pw_name != nullptr ? entry.pw_name : "";
    facts.userName = gecosFullName(entry.pw_gecos != nullptr ? entry.pw_gecos : "");
  }
  // Privileges are filled only when the status file gives both CapEff and CapBnd. The number of
  // privileges listed comes from cap_last_cap, or from the bounding set when that file cannot be
  // used.
  if (const auto sets = parseCapabilities(readWholeFile("/proc/self/status").value_or(""))) {
    facts.privileges = privilegesOf(
        sets->effective,
        lastCapability(readWholeFile("/proc/sys/kernel/cap_last_cap").value_or(""), *sets));
  }
}

void readDisk(const std::string& programFile, SystemFacts& facts) {
  struct statvfs disk {};
  // An empty program path or a failing statvfs leaves both disk figures at their defaults.
  if (programFile.empty() || statvfs(programFile.c_str(), &disk) != 0) {
    return;
  }
  // Both counts are in fragment units, so each is multiplied by f_frsize. The free figure uses
  // f_bavail, the blocks open to unprivileged users, rather than f_bfree.
  facts.totalDisk = static_cast<std::uint64_t>(disk.f_blocks) * disk.f_frsize;
  facts.freeDisk = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

// The environment's locale name for `category`, as setlocale would choose it.
std::string environmentLocale(const char* category) {
  // The order is LC_ALL, then the category's own variable, then LANG, as setlocale uses them. A
  // variable that is set but empty is passed over, and "" comes back when none is set.
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      return value;
    }
  }
  return {};
}

void readLocale(SystemFacts& facts) {
  // Language and codeset come from the LC_MESSAGES name, so "fr_FR.UTF-8" gives French and
  // "UTF-8".
  const LocaleNames names = parseLocaleName(environmentLocale("LC_MESSAGES"));
  facts.osLanguage = names.language;
  facts.osCharset = names.codeset;
  // newlocale with "" builds the environment's locale without changing the process's global
  // locale. The codeset is asked from it only when the name had no ".codeset" part. The decimal
  // separator always comes from it when the locale can be built.
  if (locale_t locale = newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK, "", nullptr)) {
    if (facts.osCharset.empty()) {
      facts.osCharset = nl_langinfo_l(CODESET, locale);
    }
    facts.decimalSeparator = nl_langinfo_l(RADIXCHAR, locale);
    freelocale(locale);
  }
}

// The X11 screen, through libX11 loaded at run time so that the program does not need it.
void readDisplay(SystemFacts& facts) {
  const char* name = std::getenv("DISPLAY");
  // Without DISPLAY no library is loaded and every display field stays unset.
  if (name == nullptr || name[0] == '\0') {
    return;
  }
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    return;
  }
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using DisplayValue = int (*)(void*, int);
  using DefaultScreen = int (*)(void*);
  const auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
  const auto close = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
  const auto screenOf = reinterpret_cast<DefaultScreen>(dlsym(library, "XDefaultScreen"));
  const auto width = reinterpret_cast<DisplayValue>(dlsym(library, "XDisplayWidth"));
  const auto height = reinterpret_cast<DisplayValue>(dlsym(library, "XDisplayHeight"));
  const auto heightMm = reinterpret_cast<DisplayValue>(dlsym(library, "XDisplayHeightMM"));
  const auto depth = reinterpret_cast<DisplayValue>(dlsym(library, "XDefaultDepth"));
  // All seven functions must resolve; if any one is missing, the library is only closed again.
  if (open && close && screenOf && width && height && heightMm && depth) {
    if (void* display = open(name)) {
      const int screen = screenOf(display);
      facts.displayWidth = width(display, screen);
      facts.displayHeight = height(display, screen);
      facts.displayDepth = depth(display, screen);
      const int millimetres = heightMm(display, screen);
      if (millimetres > 0) {
        // The DPI comes from the vertical size, rounded to the nearest whole number: 1080 pixels
        // over 300 mm gives 1080 × 25.4 / 300 = 91.44, and adding 0.5 before truncating gives 91.
        // A height of 0 mm or less leaves displayDpi unset, so there is no division by zero.
        facts.displayDpi = static_cast<int>(*facts.displayHeight * 25.4 / millimetres + 0.5);
      }
      close(display);
    }
  }
  dlclose(library);
}

// The user's default printer, else the system's; "" without one.
std::string defaultPrinter() {
  const char* home = std::getenv("HOME");
  // The user's lpoptions comes first, then the system's. An unset HOME makes the user file
  // "/.cups/lpoptions". The first file that names a default wins.
  for (const fs::path& options : {fs::path(home != nullptr ? home : "/") / ".cups/lpoptions",
                                  fs::path("/etc/cups/lpoptions")}) {
    std::string printer = parseDefaultPrinter(readWholeFile(options).value_or(""));
    if (!printer.empty()) {
      return printer;
    }
  }
  // The server's own default, when its configuration is readable.
  return parseServerDefaultPrinter(readWholeFile("/etc/cups/printers.conf").value_or(""));
}

// The default printer, with its driver's version when its PPD names one.
void readPrinter(SystemFacts& facts) {
  const std::string name = defaultPrinter();
  if (name.empty()) {
    return;
  }
  // An "Name/instance" default prints on the queue "Name".
  const std::string queue = name.substr(0, name.find('/'));
  const std::string version =
      parsePpdFileVersion(readWholeFile(fs::path("/etc/cups/ppd") / (queue + ".ppd")).value_or(""));
  facts.printer = version.empty() ? name : name + " (driver " + version + ")";
}

void readOperatingSystem(SystemFacts& facts) {
  facts.osType = readOperatingSystemName();
  utsname names{};
  // The kernel release goes to osBuild and the kernel version string to osUpdate. If uname fails,
  // both keep their defaults.
  if (uname(&names) == 0) {
    facts.osBuild = names.release;
    facts.osUpdate = names.version;
  }
}

void readNetwork(SystemFacts& facts) {
  ifaddrs* addresses = nullptr;
  // If getifaddrs fails, facts.adapters is never assigned.
  if (getifaddrs(&addresses) != 0) {
    return;
  }
  const auto gateways = parseDefaultGateways(readWholeFile("/proc/net/route").value_or(""));
  const std::vector<std::string> dns =
      parseNameServers(readWholeFile("/etc/resolv.conf").value_or(""));
  std::vector<ReportAdapter> adapters;
  for (const ifaddrs* entry = addresses; entry != nullptr; entry = entry->ifa_next) {
    // Only IPv4 entries of interfaces that are not loopback count. Each such address becomes its
    // own adapter, so an interface with two IPv4 addresses shows up twice.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
        (entry->ifa_flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    // A null address, such as a missing netmask, gives "" because the buffer starts zeroed.
    const auto dotted = [](const sockaddr* address) {
      char text[INET_ADDRSTRLEN] = {};
      if (address != nullptr) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
      }
      return std::string(text);
    };
    ReportAdapter adapter;
    adapter.address = dotted(entry->ifa_addr);
    adapter.mask = dotted(entry->ifa_netmask);
    const auto gateway = gateways.find(entry->ifa_name);
    // The gateway is matched by interface name, and an interface without a default route gets "".
    // Every adapter gets the same name-server list from resolv.conf.
    adapter.gateway = gateway == gateways.end() ? "" : gateway->second;
    adapter.dnsServers = dns;
    adapter.dhcp = holdsDhcpLease(entry->ifa_name, if_nametoindex(entry->ifa_name), "/");
    adapters.push_back(std::move(adapter));
  }
  // The list is freed only after the loop, because the entry names are used inside it for the
  // gateway lookup, the index and the lease search.
  freeifaddrs(addresses);
  facts.adapters = std::move(adapters);
}

}  // namespace

std::string readOperatingSystemName() {
  std::string name = parsePrettyName(readWholeFile("/etc/os-release").value_or(""));
  if (name.empty()) {
    name = parsePrettyName(readWholeFile("/usr/lib/os-release").value_or(""));
  }
  return name;
}

// Each reader fills its own fields and leaves them at their defaults when its source fails, so one
// missing source does not stop the rest. The free memory is MemAvailable, not MemFree.
SystemFacts readSystemFacts(const std::string& programFile) {
  SystemFacts facts;
  readUser(facts);
  facts.computerName = computerName();
  const MemoryFigures memory = parseMemInfo(readWholeFile("/proc/meminfo").value_or(""));
  facts.totalMemory = memory.total;
  facts.freeMemory = memory.available;
  readDisk(programFile, facts);
  facts.systemUpTime = parseUptime(readWholeFile("/proc/uptime").value_or(""));
  facts.processor = parseProcessorName(readWholeFile("/proc/cpuinfo").value_or(""));
  readLocale(facts);
  readDisplay(facts);
  facts.videoCard = describeVideoCard("/sys");
  readPrinter(facts);
  readOperatingSystem(facts);
  readNetwork(facts);
  return facts;
}

}  // namespace zentralog
