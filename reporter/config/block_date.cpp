/*
 * Converts Unix seconds to an options block's fractional day count, and formats such a count as
 * text by rounding to whole seconds before splitting it into day and time of day.
 */
#include "reporter/config/block_date.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace zentralog {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 1 January 1970 counted from 30 December 1899.
constexpr std::int64_t kUnixEpochDay = 25569;
// Day numbers of 1 January 0001 and 31 December 9999 on that count.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

}  // namespace

double blockDateFromUnixSeconds(std::int64_t seconds) {
  // Each 86400 seconds adds one day past kUnixEpochDay, so 43200 seconds gives 25569.5.
  return static_cast<double>(kUnixEpochDay) + static_cast<double>(seconds) / kSecondsPerDay;
}

std::string formatBlockDate(double date) {
  // The upper bound is kLastDay + 1, so every time within the last day still passes.
  if (!std::isfinite(date) || date < kFirstDay || date >= kLastDay + 1) {
    return "invalid";
  }
  const auto total = static_cast<std::int64_t>(std::llround(date * kSecondsPerDay));
  std::int64_t days = total / kSecondsPerDay;
  std::int64_t secondOfDay = total % kSecondsPerDay;
  // Integer division truncates toward zero, so -0.25 gives total -21600, days 0 and second -21600;
  // this moves it to day -1 at second 64800 (18:00:00).
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  const std::chrono::year_month_day day{
      std::chrono::sys_days{std::chrono::days{days - kUnixEpochDay}}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()),
                static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                static_cast<int>(secondOfDay % 60));
  return text;
}

}  // namespace zentralog
