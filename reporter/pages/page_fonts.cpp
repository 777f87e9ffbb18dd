// The faces and size of the pages by character set.
#include <algorithm>
#include <array>
#include <string>

#include "reporter/pages/report_pages_builder.h"
#include "reporter/support/ascii_case.h"

namespace zentralog {

// Charset 0 gets the Verdana set at 8 points. Any other value gets 10-point faces and passes the
// charset through unchanged, so 204 yields size 10 with charset 204.
PageFonts pageFontsFor(int charset) {
  if (charset == 0) {
    return {"Verdana", "Lucida Console", "Tahoma", 8, 0};
  }
  return {"MS Sans Serif", "Courier New", "Courier New", 10, charset};
}

int charsetOfCodeset(std::string_view codeset) {
  struct Entry {
    std::string_view codeset;
    int charset;
  };
  static constexpr std::array<Entry, 24> kCharsets = {{
      {"UTF-8", 0},        {"ANSI_X3.4-1968", 0}, {"ISO-8859-1", 0},   {"ISO-8859-15", 0},
      {"CP1252", 0},       {"ISO-8859-2", 238},   {"CP1250", 238},     {"ISO-8859-5", 204},
      {"KOI8-R", 204},     {"KOI8-U", 204},       {"CP1251", 204},     {"ISO-8859-7", 161},
      {"ISO-8859-9", 162}, {"ISO-8859-8", 177},   {"ISO-8859-6", 178}, {"ISO-8859-13", 186},
      {"EUC-JP", 128},     {"SHIFT_JIS", 128},    {"EUC-KR", 129},     {"GB2312", 134},
      {"GBK", 134},        {"GB18030", 134},      {"BIG5", 136},       {"TIS-620", 222},
  }};
  // The codeset is compared without regard to case, so "utf-8" matches "UTF-8" and gives 0. A
  // codeset missing from the table gives 1.
  const auto entry = std::ranges::find_if(
      kCharsets, [&](const Entry& e) { return equalsIgnoringCase(e.codeset, codeset); });
  return entry == kCharsets.end() ? 1 : entry->charset;
}

}  // namespace zentralog
