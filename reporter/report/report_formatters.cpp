/*
 * Turns captured values into report text: dates, durations, sizes, counts, IPv4 addresses,
 * priority classes, messages and path parts. Each function works only on its arguments.
 * formatKilobytes and formatMegabytes share roundedQuotient, so both round half to even.
 */
#include "reporter/report/report_formatters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "reporter/support/file_name_part.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// value / divisor rounded to the nearest integer, a tie to the even one.
std::uint64_t roundedQuotient(std::uint64_t value, std::uint64_t divisor) {
  std::uint64_t quotient = value / divisor;
  const std::uint64_t rest = value % divisor;
  // Example with divisor 1024: 1536 gives 1 rest 512, a tie with an odd quotient, so the result is
  // 2. 2560 gives 2 rest 512, already even, so it stays 2.
  if (rest * 2 > divisor || (rest * 2 == divisor && quotient % 2 == 1)) {
    ++quotient;
  }
  return quotient;
}

// "3 hours, " style pieces; the unit gets an "s" for numbers above 1.
std::string countedUnit(long long number, const char* unit) {
  // Only numbers above 1 get the "s", so 0 reads "0 second".
  return std::to_string(number) + " " + unit + (number > 1 ? "s" : "");
}

const char* nameAt(const char* const* names, int count, int index) {
  // An index outside the table gives "" instead of reading past it.
  return index >= 0 && index < count ? names[index] : "";
}

}  // namespace

std::string formatDateTime(const DateTimeParts& time) {
  // nearbyint in the default rounding mode rounds half to even: 5400 seconds (1.5 hours) gives 2,
  // and 9000 (2.5 hours) also gives 2. The minutes are always "00", so -5 hours reads "-0500".
  const int hours = static_cast<int>(std::nearbyint(time.utcOffsetSeconds / 3600.0));
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%s%d00", hours < 0 ? '-' : '+',
                std::abs(hours) < 10 ? "0" : "", std::abs(hours));
  char text[96];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %s",
                nameAt(kDayNames, 7, time.dayOfWeek), time.day,
                nameAt(kMonthNames, 12, time.month - 1), time.year, time.hour, time.minute,
                time.second, offset);
  return text;
}

std::string formatFileTime(const DateTimeParts& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

std::string formatDuration(std::chrono::milliseconds duration) {
  // Negative durations count as 0, and leftover milliseconds are dropped. Example: 93784000 ms is
  // 93784 s, which gives 1 day, 2 hours, 3 minutes and 4 seconds.
  long long seconds = std::max<long long>(duration.count(), 0) / 1000;
  const long long days = seconds / 86400;
  const long long hours = seconds / 3600 % 24;
  const long long minutes = seconds / 60 % 60;
  seconds %= 60;
  std::string text;
  if (days > 0) {
    text += countedUnit(days, "day") + ", ";
  }
  if (hours > 0) {
    text += countedUnit(hours, "hour") + ", ";
  }
  if (minutes > 0) {
    text += countedUnit(minutes, "minute") + ", ";
  }
  return text + countedUnit(seconds, "second");
}

std::string formatKilobytes(std::uint64_t bytes) {
  // 0 gives "", so an unknown size stays empty.
  return bytes == 0 ? std::string() : std::to_string(roundedQuotient(bytes, 1024)) + " Kb";
}

std::string formatMegabytes(std::uint64_t bytes) {
  return std::to_string(roundedQuotient(bytes, 1024 * 1024)) + " Mb";
}

std::string formatGigabytes(std::uint64_t bytes, std::string_view decimalSeparator) {
  // The value is first rounded to hundredths of 2^30 bytes. Example: 1.5 × 2^30 bytes gives 150,
  // printed "1" + separator + "5"; 105 prints "1" + separator + "05"; 200 prints "2" alone.
  const auto hundredths =
      static_cast<std::uint64_t>(std::llround(static_cast<double>(bytes) * 100.0 / 1073741824.0));
  std::string text = std::to_string(hundredths / 100);
  const std::uint64_t fraction = hundredths % 100;
  if (fraction != 0) {
    text += decimalSeparator;
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) {
      text += static_cast<char>('0' + fraction % 10);
    }
  }
  return text + " Gb";
}

std::string formatCountOrUnknown(std::uint64_t count) {
  return count == 0 ? "??" : std::to_string(count);
}

std::string formatIpAddress(std::string_view address) {
  if (address.empty()) {
    return "000.000.000.000";
  }
  std::string text;
  for (;;) {
    const std::size_t dot = address.find('.');
    const std::string_view part = address.substr(0, dot);
    if (part.size() < 3) {
      text.append(3 - part.size(), '0');
    }
    text += part;
    if (dot == std::string_view::npos) {
      return text;
    }
    text += '.';
    address.remove_prefix(dot + 1);
  }
}

std::string singleLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  bool inRun = false;
  for (const char c : text) {
    // A run such as CR LF becomes one blank. DEL (127) and bytes above it count as text.
    const bool control = static_cast<unsigned char>(c) < 32;
    if (!control) {
      line += c;
    } else if (!inRun) {
      line += ' ';
    }
    inRun = control;
  }
  return line;
}

std::uint32_t priorityClassOfNice(int nice, bool realTime) {
  if (realTime) {
    return 256;
  }
  if (nice <= -10) {
    return 128;
  }
  if (nice < 0) {
    return 0x8000;
  }
  if (nice == 0) {
    return 32;
  }
  // Nice 10 and above is low (64).
  return nice < 10 ? 0x4000 : 64;
}

std::string_view priorityName(std::uint32_t priorityClass) {
  switch (priorityClass) {
    case 32:
      return "Normal";
    case 64:
      return "Low";
    case 128:
      return "High";
    case 256:
      return "Real-Time";
    case 0x4000:
      return "Below-Normal";
    case 0x8000:
      return "Above-Normal";
    default:
      return "";
  }
}

std::string accessViolationMessage(std::uint64_t exceptionAddress, std::string_view moduleName,
                                   bool isWrite, std::uint64_t dataAddress) {
  std::string text = "Access violation at address " + formatHex(exceptionAddress, 16);
  if (!moduleName.empty()) {
    text += " in module '" + std::string(moduleName) + "'";
  }
  return text + ". " + (isWrite ? "Write" : "Read") + " of address " + formatHex(dataAddress, 16);
}

std::string_view fileNameOf(std::string_view path) {
  // Only a full path has folders: a command name such as "kworker/0:1" is one name.
  if (!path.starts_with('/')) {
    return path;
  }
  return fileNamePart(path);
}

std::string folderOf(std::string_view path) {
  if (!path.starts_with('/')) {
    return {};
  }
  const std::size_t slash = path.find_last_of('/');
  // "/usr/lib/x" gives "/usr/lib". When the only slash is the first one, as in "/init" or "/", the
  // folder is "/".
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace zentralog
