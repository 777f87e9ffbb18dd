// The text layout of the log file: splitting a file's text into entries, and reading and
// changing the numbered items ("  2.8 Count : 1") of one entry.
#ifndef REPORTER_LOG_LOG_TEXT_H_
#define REPORTER_LOG_LOG_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "reporter/support/trimmed_text.h"

namespace zentralog {

inline constexpr std::string_view kLineBreak = "\r\n";

// The lines of a text split at CR LF; a text ending with CR LF ends with an empty line.
std::vector<std::string_view> splitLines(std::string_view text);

// The entries of a log file's text, oldest first. Line breaks are repaired first (a CR or
// an LF on its own becomes CR LF); an entry ends at a run of four line breaks and keeps three
// of them, without blank lines before it. Pieces without a table (a "-" line directly followed by a
// "|" line) are dropped, and a text of 5 bytes or less holds no entry.
std::vector<std::string> splitLogEntries(std::string text);

// A multi-line value as an item line stores it: every ": " becomes ":_", a line that is blank
// becomes ".", every line after the first gets one leading blank; lines are joined with CR LF.
// CR LF, a lone CR and a lone LF each break a line. A final line break only ends the last
// line. A value without a line break is returned unchanged.
std::string encodeItemValue(std::string_view value);

// The value of item `key` ("2.8") of an entry, its continuation lines included, decoded
// (":_" is ": ", a line holding only "." is a line holding a blank) and trimmed; empty when
// the entry has no such item.
std::string readItemValue(std::string_view entry, std::string_view key);

// Whether the entry holds item `key` and its stored value begins with `value` (compared in
// the stored layout; continuation lines whatever their indentation).
bool itemValueStartsWith(std::string_view entry, std::string_view key, std::string_view value);

// Replaces the value of item `key`, then appends a line break to the entry. When the item is
// absent, a line "  key caption: value" is added at the end of its section (the section of
// the highest of the items N.1 to N.19 that exists, ": " aligned with that item's); nothing
// changes when the key has no "." or the section has no item. A multi-line value is stored
// in the layout of encodeItemValue, its continuation lines under the value's first column.
// Returns whether the entry changed.
bool writeItemValue(std::string& entry, std::string_view key, std::string_view value,
                    std::string_view caption);

}  // namespace zentralog

#endif  // REPORTER_LOG_LOG_TEXT_H_
