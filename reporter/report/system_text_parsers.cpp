/*
 * Turns the text of Linux system files into report values: memory, processor, uptime, os-release,
 * the route table, resolv.conf, capability sets, process stat lines, GECOS, CUPS files and locale
 * names. Each parser gets the file's whole text as a view and reads no files itself. Input it
 * cannot use gives an empty, default or absent result, and for the processor a fixed text. The
 * shared helpers forEachLine, keyedValue, parseNumber and wordsOf do the line splitting, the "key:
 * value" lookup and the number parsing. parseCapabilities, lastCapability and privilegesOf are
 * chained: the sets, then how many bits to list, then one entry per bit.
 */
#include "reporter/report/system_text_parsers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "reporter/log/log_text.h"

namespace zentralog {

namespace {

// The index is the capability's bit number, so the order must not change. privilegesOf names any
// bit from 41 on "CAP_<bit>".
constexpr const char* kCapabilityNames[] = {
    "CAP_CHOWN",
    "CAP_DAC_OVERRIDE",
    "CAP_DAC_READ_SEARCH",
    "CAP_FOWNER",
    "CAP_FSETID",
    "CAP_KILL",
    "CAP_SETGID",
    "CAP_SETUID",
    "CAP_SETPCAP",
    "CAP_LINUX_IMMUTABLE",
    "CAP_NET_BIND_SERVICE",
    "CAP_NET_BROADCAST",
    "CAP_NET_ADMIN",
    "CAP_NET_RAW",
    "CAP_IPC_LOCK",
    "CAP_IPC_OWNER",
    "CAP_SYS_MODULE",
    "CAP_SYS_RAWIO",
    "CAP_SYS_CHROOT",
    "CAP_SYS_PTRACE",
    "CAP_SYS_PACCT",
    "CAP_SYS_ADMIN",
    "CAP_SYS_BOOT",
    "CAP_SYS_NICE",
    "CAP_SYS_RESOURCE",
    "CAP_SYS_TIME",
    "CAP_SYS_TTY_CONFIG",
    "CAP_MKNOD",
    "CAP_LEASE",
    "CAP_AUDIT_WRITE",
    "CAP_AUDIT_CONTROL",
    "CAP_SETFCAP",
    "CAP_MAC_OVERRIDE",
    "CAP_MAC_ADMIN",
    "CAP_SYSLOG",
    "CAP_WAKE_ALARM",
    "CAP_BLOCK_SUSPEND",
    "CAP_AUDIT_READ",
    "CAP_PERFMON",
    "CAP_BPF",
    "CAP_CHECKPOINT_RESTORE",
};

struct Language {
  std::string_view code;
  std::string_view name;
};

// Looked up by the language part of a locale name. Several codes may map to the same English name,
// as the three Norwegian ones do.
constexpr Language kLanguages[] = {
    {"ar", "Arabic"},     {"bg", "Bulgarian"},  {"ca", "Catalan"},   {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},   {"eu", "Basque"},    {"fa", "Persian"},
    {"fi", "Finnish"},    {"fr", "French"},     {"ga", "Irish"},     {"gl", "Galician"},
    {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},  {"hu", "Hungarian"},
    {"id", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},   {"ja", "Japanese"},
    {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"ms", "Malay"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"}, {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sr", "Serbian"},   {"sv", "Swedish"},
    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    {"zh", "Chinese"},
};

// Calls `visit` with every line of `text` (without its line break).
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  // A final line break does not yield an extra empty line. A '\r' before '\n' stays in the line;
  // wordsOf and trimmed deal with it where it matters.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) {
      return;
    }
    text.remove_prefix(end + 1);
  }
}

// The value after "key:" on a line that starts with `key`, trimmed.
std::optional<std::string_view> keyedValue(std::string_view line, std::string_view key) {
  // Only blanks may stand between the key and the colon. "MemTotal:   16 kB" gives "16 kB", while
  // "MemTotalX: 1" gives nothing.
  if (!line.starts_with(key)) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(key.size());
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || !trimmed(rest.substr(0, colon)).empty()) {
    return std::nullopt;
  }
  return trimmed(rest.substr(colon + 1));
}

template <typename T>
bool parseNumber(std::string_view text, T& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // At least one character must be consumed, and text after the number is allowed. That is what
  // lets "16384 kB" parse as 16384.
  return error == std::errc() && end != text.data();
}

// The blank-separated words of a line.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  // Spaces, tabs and CR all separate words, and runs of them count as one separator; a blank line
  // gives no words.
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t end = line.find_first_of(" \t\r", start);
    words.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    at = end == std::string_view::npos ? line.size() : end;
  }
  return words;
}

bool isDottedIpv4(std::string_view text) {
  int parts = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    unsigned value = 0;
    const std::string_view part = text.substr(0, dot);
    // The digit check turns away parts such as "1a" that parseNumber would accept from their
    // leading digits. There must be exactly four parts, so "1.2.3" and "1.2.3.4.5" both fail.
    if (part.empty() || part.size() > 3 || !parseNumber(part, value) ||
        part.find_first_not_of("0123456789") != std::string_view::npos || value > 255) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) {
      return parts == 4;
    }
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

MemoryFigures parseMemInfo(std::string_view text) {
  MemoryFigures figures;
  // Sizes are given in kB and multiplied by 1024: "MemTotal: 16384 kB" gives 16777216. A later
  // line with the same key overwrites an earlier one, and a missing key leaves its field at the
  // default.
  forEachLine(text, [&](std::string_view line) {
    for (auto [key, field] :
         {std::pair{"MemTotal", &figures.total}, std::pair{"MemAvailable", &figures.available}}) {
      const std::optional<std::string_view> value = keyedValue(line, key);
      std::uint64_t kilobytes = 0;
      if (value && parseNumber(*value, kilobytes)) {
        *field = kilobytes * 1024;
      }
    }
  });
  return figures;
}

std::string parseProcessorName(std::string_view text) {
  std::string model;
  std::string vendor;
  forEachLine(text, [&](std::string_view line) {
    // Only the first "model name" and the first "vendor_id" are kept. The model wins over the
    // vendor, and "Unknown processor" is used when neither is present.
    if (const auto value = keyedValue(line, "model name"); value && model.empty()) {
      model = *value;
    }
    if (const auto value = keyedValue(line, "vendor_id"); value && vendor.empty()) {
      vendor = *value;
    }
  });
  if (!model.empty()) {
    return model;
  }
  return vendor.empty() ? "Unknown processor" : vendor;
}

std::optional<std::chrono::milliseconds> parseUptime(std::string_view text) {
  text = trimmed(text);
  const std::string_view first = text.substr(0, text.find_first_of(" \t"));
  double seconds = 0;
  // Only the first number, the uptime in seconds, is used. "12345.67 54321.00" gives 12345670 ms,
  // with fractions below a millisecond cut off. Negative or unparsable text gives nothing.
  const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), seconds);
  if (error != std::errc() || end == first.data() || seconds < 0) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

std::string parsePrettyName(std::string_view text) {
  std::string name;
  // A later PRETTY_NAME line replaces an earlier one, because name is cleared each time.
  forEachLine(text, [&](std::string_view line) {
    line = trimmed(line);
    if (!line.starts_with("PRETTY_NAME=")) {
      return;
    }
    std::string_view value = line.substr(12);
    // One pair of matching single or double quotes is removed. A backslash is dropped and the
    // character after it kept, so "\"" yields a quote. A backslash at the very end is kept as it
    // is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    name.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) {
        ++i;
      }
      name += value[i];
    }
  });
  return name;
}

std::map<std::string, std::string> parseDefaultGateways(std::string_view text) {
  std::map<std::string, std::string> gateways;
  forEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> words = wordsOf(line);
    std::uint32_t destination = 0;
    std::uint32_t gateway = 0;
    std::uint32_t flags = 0;
    // Columns: interface, destination, gateway, flags (hexadecimal, in memory byte order).
    if (words.size() < 4 || !parseNumber(words[1], destination, 16) ||
        !parseNumber(words[2], gateway, 16) || !parseNumber(words[3], flags, 16) ||
        destination != 0 || gateway == 0 || gateways.contains(std::string(words[0]))) {
      return;
    }
    char address[16];
    std::snprintf(address, sizeof address, "%u.%u.%u.%u", gateway & 0xFF, (gateway >> 8) & 0xFF,
                  (gateway >> 16) & 0xFF, gateway >> 24);
    gateways.emplace(words[0], address);
  });
  return gateways;
}

std::vector<std::string> parseNameServers(std::string_view text) {
  std::vector<std::string> servers;
  forEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> words = wordsOf(line);
    // Only IPv4 name servers are kept, in file order; IPv6 entries and anything not dotted-quad
    // are dropped.
    if (words.size() >= 2 && words[0] == "nameserver" && isDottedIpv4(words[1])) {
      servers.emplace_back(words[1]);
    }
  });
  return servers;
}

std::optional<CapabilitySets> parseCapabilities(std::string_view statusText) {
  CapabilitySets sets;
  bool effective = false;
  bool bounding = false;
  forEachLine(statusText, [&](std::string_view line) {
    // A later line with the same key overrides an earlier one. Both sets must parse, or there is
    // no result at all.
    if (const auto value = keyedValue(line, "CapEff")) {
      effective = parseNumber(*value, sets.effective, 16);
    }
    if (const auto value = keyedValue(line, "CapBnd")) {
      bounding = parseNumber(*value, sets.bounding, 16);
    }
  });
  if (!effective || !bounding) {
    return std::nullopt;
  }
  return sets;
}

unsigned lastCapability(std::string_view capLastCapText, const CapabilitySets& sets) {
  unsigned last = 0;
  // The file's value is used when it parses and is below 64. Otherwise it is the highest set bit
  // of the bounding set: 0x1FFFFFFFFFF gives 40. An empty bounding set gives 0.
  if (parseNumber(trimmed(capLastCapText), last) && last < 64) {
    return last;
  }
  last = 0;
  for (unsigned bit = 0; bit < 64; ++bit) {
    if (((sets.bounding >> bit) & 1) != 0) {
      last = bit;
    }
  }
  return last;
}

std::vector<ReportPrivilege> privilegesOf(std::uint64_t effective, unsigned last) {
  std::vector<ReportPrivilege> privileges;
  const std::size_t known = std::size(kCapabilityNames);
  // The list has last + 1 entries, capped at 64. With last = 42, bits 41 and 42 are named "CAP_41"
  // and "CAP_42".
  for (unsigned bit = 0; bit <= last && bit < 64; ++bit) {
    privileges.push_back({bit < known ? kCapabilityNames[bit] : "CAP_" + std::to_string(bit),
                          ((effective >> bit) & 1) != 0});
  }
  return privileges;
}

std::optional<ProcessStat> parseProcessStat(std::string_view text) {
  // "pid (comm) state ppid ...": the name may hold blanks and parentheses, so it runs to
  // the last ")".
  const std::size_t open = text.find('(');
  // Searching from the back for ')' keeps a name like "my (app)" whole in "1234 (my (app)) S 1
  // ...".
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  const std::vector<std::string_view> fields = wordsOf(trimmed(text.substr(close + 1)));
  // fields[0] is the state, the 3rd field of the line; nice is the 19th, the thread count
  // the 20th, the resident set the 24th and the scheduling policy the 41st.
  const auto field = [&](std::size_t number) { return fields[number - 3]; };
  ProcessStat stat;
  long long nice = 0;
  long long threads = 0;
  long long resident = 0;
  // 22 fields reach the 24th field of the line. The policy needs 39 fields and is optional:
  // without it realTime keeps its default.
  if (fields.size() < 22 || !parseNumber(field(19), nice) || !parseNumber(field(20), threads) ||
      !parseNumber(field(24), resident)) {
    return std::nullopt;
  }
  unsigned policy = 0;
  if (fields.size() >= 39 && parseNumber(field(41), policy)) {
    stat.realTime = policy == 1 || policy == 2;  // SCHED_FIFO, SCHED_RR
  }
  stat.name = text.substr(open + 1, close - open - 1);
  stat.nice = static_cast<int>(nice);
  // Negative thread or resident counts become 0. The resident figure stays in pages, not bytes.
  stat.threads = threads > 0 ? static_cast<std::uint32_t>(threads) : 0;
  stat.residentPages = resident > 0 ? static_cast<std::uint64_t>(resident) : 0;
  return stat;
}

std::string gecosFullName(std::string_view gecos) {
  // Only the part before the first comma counts: "Full Name,Room,Phone" gives "Full Name". A GECOS
  // without commas is used whole, trimmed.
  return std::string(trimmed(gecos.substr(0, gecos.find(','))));
}

std::string parseDefaultPrinter(std::string_view lpoptions) {
  std::string printer;
  forEachLine(lpoptions, [&](std::string_view line) {
    const std::vector<std::string_view> words = wordsOf(line);
    // A later "Default" line replaces an earlier one.
    if (words.size() >= 2 && words[0] == "Default") {
      printer = words[1];
    }
  });
  return printer;
}

std::string parseServerDefaultPrinter(std::string_view printersConf) {
  constexpr std::string_view kTag = "<DefaultPrinter ";
  const std::size_t tag = printersConf.find(kTag);
  if (tag == std::string_view::npos) {
    return {};
  }
  const std::string_view rest = printersConf.substr(tag + kTag.size());
  // The name runs from the tag to the next '>'. Without a '>' the rest of the text is taken.
  return std::string(rest.substr(0, rest.find('>')));
}

std::string parsePpdFileVersion(std::string_view ppd) {
  std::string version;
  forEachLine(ppd, [&](std::string_view line) {
    // Only the first "*FileVersion" line counts. One pair of double quotes around the value is
    // removed and the rest trimmed.
    if (const auto value = keyedValue(line, "*FileVersion"); value && version.empty()) {
      std::string_view text = *value;
      if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
      }
      version = trimmed(text);
    }
  });
  return version;
}

LocaleNames parseLocaleName(std::string_view locale) {
  LocaleNames names;
  // "de_DE.UTF-8@euro" loses "@euro", gives the codeset "UTF-8", and its language part "de" gives
  // German. A name such as "C", with no matching code, leaves the language empty.
  locale = locale.substr(0, locale.find('@'));
  const std::size_t dot = locale.find('.');
  if (dot != std::string_view::npos) {
    names.codeset = locale.substr(dot + 1);
  }
  const std::string_view language = locale.substr(0, std::min(locale.find('_'), dot));
  for (const Language& known : kLanguages) {
    if (known.code == language) {
      names.language = known.name;
    }
  }
  return names;
}

}  // namespace zentralog
