/*
 * String helpers of mail delivery: splitting recipients, stripping control characters from header
 * values, percent-encoding for mailto addresses and formatting the Date value.
 */
#include "reporter/send/mail_texts.h"

#include <cmath>
#include <cstdio>

#include "reporter/support/trimmed_text.h"

namespace zentralog {

std::vector<std::string> SplitAddresses(std::string_view text) {
  std::vector<std::string> addresses;
  text = trimmed(text);
  // For "a@x; b@y,,c@z" the pieces are "a@x", "b@y", an empty piece that is dropped, and "c@z"; a
  // trailing separator leaves empty text and ends the loop.
  while (!text.empty()) {
    const std::size_t cut = text.find_first_of(",;");
    const std::string_view piece = trimmed(text.substr(0, cut));
    if (!piece.empty()) {
      addresses.emplace_back(piece);
    }
    if (cut == std::string_view::npos) {
      break;
    }
    text.remove_prefix(cut + 1);
  }
  return addresses;
}

std::string StripControls(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  bool inRun = false;
  for (const char c : text) {
    // Bytes are compared unsigned, so DEL and bytes of 128 or more are kept; "a\r\nb" becomes "a
    // b".
    if (static_cast<unsigned char>(c) < 32) {
      if (!inRun) {
        result += ' ';
      }
      inRun = true;
      continue;
    }
    inRun = false;
    result += c;
  }
  return result;
}

std::string MailtoEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  // Three output bytes per input byte is the worst case.
  result.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A space becomes "%20" and "\r\n" becomes "%0D%0A"; UTF-8 bytes pass unchanged.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte >= 128) {
      result += c;
      continue;
    }
    result += '%';
    result += kHex[byte >> 4];
    result += kHex[byte & 15];
  }
  return result;
}

std::string FormatMailDate(const std::tm& local, long utcOffset) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // lrint rounds in the current rounding mode, which is to nearest-even by default: +19800 s (5.5
  // h) gives "+0600", and -12600 s gives -4 and "-0400".
  const long hours = std::lrint(static_cast<double>(utcOffset) / 3600.0);  // halves to even
  const std::string digits = std::to_string(hours < 0 ? -hours : hours);
  const std::string zone =
      std::string(hours < 0 ? "-" : "+") + (digits.size() == 1 ? "0" : "") + digits + "00";
  char text[96];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %s",
                kDays[((local.tm_wday % 7) + 7) % 7], local.tm_mday,
                kMonths[((local.tm_mon % 12) + 12) % 12], local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, zone.c_str());
  return text;
}

std::string FormatMailDate(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return FormatMailDate(local, local.tm_gmtoff);
}

}  // namespace zentralog
