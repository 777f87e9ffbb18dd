// The sections of a stored bug report found again by the text markers of its layout.
#ifndef REPORTER_ATTACH_LOG_ENTRY_SECTIONS_H_
#define REPORTER_ATTACH_LOG_ENTRY_SECTIONS_H_

#include <string>
#include <string_view>

namespace zentralog {

// Views into the entry's text; a section that cannot be found is empty.
struct TLogEntrySections {
  std::string_view general;    // up to the line before the call-stack caption
  std::string_view callStack;  // from its first rule up to the "-" ending its last rule
  std::string_view modules;    // likewise
  std::string_view processes;  // entries of version "6.0" and later
  std::string_view assembler;  // the listing lines (version "6.0" and later)
  std::string_view cpu;        // caption, rule, register lines, stack and dump
  std::string_view reproduce;  // steps to reproduce (versions before "5.0")
};

// The text of the entry's first line from its 11th character: "6.0.6" for "ZentraLog 6.0.6".
std::string EntryVersion(std::string_view entry);

// Finds the sections; entries without a table give only an empty set. Never reads outside
// the text, whatever it holds.
TLogEntrySections findEntrySections(std::string_view entry);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_LOG_ENTRY_SECTIONS_H_
