// The date of an options block: days since 30 December 1899, the fraction being the time of
// day.
#ifndef REPORTER_CONFIG_BLOCK_DATE_H_
#define REPORTER_CONFIG_BLOCK_DATE_H_

#include <cstdint>
#include <string>

namespace zentralog {

double blockDateFromUnixSeconds(std::int64_t seconds);

// "YYYY-MM-DD HH:MM:SS", rounded to the nearest second; "invalid" for a date that is not a
// finite number of days within years 1 to 9999.
std::string formatBlockDate(double date);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_BLOCK_DATE_H_
