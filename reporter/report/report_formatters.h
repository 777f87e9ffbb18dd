// The formatters of the bug report's values: dates, durations, sizes, counts, addresses,
// priorities and single-line texts.
#ifndef REPORTER_REPORT_REPORT_FORMATTERS_H_
#define REPORTER_REPORT_REPORT_FORMATTERS_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zentralog {

// A local date and time with its distance from universal time.
struct DateTimeParts {
  int year = 0;
  int month = 1;      // 1 to 12
  int day = 1;        // 1 to 31
  int dayOfWeek = 0;  // 0 Sunday to 6 Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int utcOffsetSeconds = 0;  // local time minus universal time
};

// "Tue, 8 Dec 2026 11:20:27 +0100": the offset in whole hours, rounded half to even.
std::string formatDateTime(const DateTimeParts& time);

// "2026-12-08 11:20:27".
std::string formatFileTime(const DateTimeParts& time);

// "1 day, 2 hours, 5 minutes, 0 second": days, hours and minutes only when not 0, seconds
// always; each truncated.
std::string formatDuration(std::chrono::milliseconds duration);

// "" for 0, else the kilobytes rounded half to even and " Kb".
std::string formatKilobytes(std::uint64_t bytes);

// The megabytes rounded half to even and " Mb".
std::string formatMegabytes(std::uint64_t bytes);

// The gigabytes with at most two decimals, no trailing zeros, `decimalSeparator` between
// the whole and the decimals, and " Gb".
std::string formatGigabytes(std::uint64_t bytes, std::string_view decimalSeparator);

// "??" for 0, else the decimal number.
std::string formatCountOrUnknown(std::uint64_t count);

// Every dot-separated part padded with "0" to 3 digits; "" gives "000.000.000.000".
std::string formatIpAddress(std::string_view address);

// Every run of characters below 32 becomes one blank.
std::string singleLine(std::string_view text);

// The priority class of a process that runs at `nice`, or under a real-time policy:
// 256 real-time, 128 high (nice -20 to -10), 0x8000 above normal (-9 to -1), 32 normal (0),
// 0x4000 below normal (1 to 9), 64 low (10 to 19).
std::uint32_t priorityClassOfNice(int nice, bool realTime);

// "Normal", "Low", "High", "Real-Time", "Below-Normal", "Above-Normal", or "" for any other
// class.
std::string_view priorityName(std::uint32_t priorityClass);

// The report's message of an access violation: "Access violation at address A in module
// 'M'. Read of address D" ("Write" for a write), without the module part when `moduleName`
// is empty; addresses in 16 hexadecimal digits.
std::string accessViolationMessage(std::uint64_t exceptionAddress, std::string_view moduleName,
                                   bool isWrite, std::uint64_t dataAddress);

// The file-name part of a full path ("/usr/lib/libc.so.6" gives "libc.so.6"); any other
// text is a name of its own ("kworker/0:1").
std::string_view fileNameOf(std::string_view path);

// The folder of a full path without its final "/" ("/" stays "/"); "" for any other text.
std::string folderOf(std::string_view path);

}  // namespace zentralog

#endif  // REPORTER_REPORT_REPORT_FORMATTERS_H_
