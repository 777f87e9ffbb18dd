#include "reporter/attach/log_entry_sections.h"

namespace zentralog {
namespace {

constexpr std::string_view kTableStart = "-\r\n|";
constexpr std::string_view kTableEnd = "-\r\n\r\n";
constexpr std::string_view kSectionHeader = ":\r\n-";
constexpr std::string_view kEmptyLine = "\r\n\r\n";
constexpr auto npos = std::string_view::npos;

// The start of the line that holds position `at`.
std::size_t lineStart(std::string_view text, std::size_t at) {
  const std::size_t previous = text.rfind('\n', at == 0 ? 0 : at - 1);
  return previous == npos || at == 0 ? 0 : previous + 1;
}

std::string_view between(std::string_view text, std::size_t from, std::size_t to) {
  if (from == npos || from >= text.size()) {
    return {};
  }
  return text.substr(from, to == npos ? npos : to - from);
}

// The `n`-th (from 1) section header at or after `from`: the position of its ":".
std::size_t nthHeader(std::string_view text, std::size_t from, int n) {
  std::size_t at = from;
  for (int i = 0; i < n; ++i) {
    at = text.find(kSectionHeader, i == 0 ? at : at + 1);
    if (at == npos) {
      return npos;
    }
  }
  return at;
}

// The start of the line after the rule under the header at `header`.
std::size_t afterRule(std::string_view text, std::size_t header) {
  const std::size_t ruleEnd = text.find("\r\n", header + 3);
  return ruleEnd == npos ? npos : ruleEnd + 2;
}

// A table under the header at `header`: from its rule line up to and including the "-" of
// the next "-", CR LF, CR LF; empty when no table follows the rule.
std::string_view tableAfter(std::string_view text, std::size_t header) {
  if (header == npos) {
    return {};
  }
  const std::size_t next = afterRule(text, header);
  if (next == npos || next >= text.size() || text[next] != '|') {
    return {};
  }
  const std::size_t rule = header + 3;
  const std::size_t end = text.find(kTableEnd, next);
  return between(text, rule, end == npos ? npos : end + 1);
}

// The processor block: the caption two lines above the first register line, up to the
// second empty line after it. The report may put the listing right before the caption, so
// the block is found by its first register rather than by counting blocks.
std::string_view cpuBlock(std::string_view text, std::size_t from) {
  std::size_t registers = npos;
  for (const std::string_view first : {"\r\nRAX: ", "\r\nEAX: "}) {
    registers = text.find(first, from);
    if (registers != npos) {
      break;
    }
  }
  if (registers == npos) {
    return {};
  }
  const std::size_t rule = lineStart(text, registers);
  const std::size_t caption = rule < 2 ? 0 : lineStart(text, rule - 2);
  std::size_t end = text.find(kEmptyLine, registers);
  if (end != npos) {
    end = text.find(kEmptyLine, end + 2);
  }
  return between(text, caption, end);
}

}  // namespace

std::string EntryVersion(std::string_view entry) {
  const std::size_t lineEnd = entry.find("\r\n");
  const std::string_view first = entry.substr(0, lineEnd);
  return first.size() > 10 ? std::string(first.substr(10)) : std::string();
}

TLogEntrySections findEntrySections(std::string_view text) {
  TLogEntrySections sections;
  const std::size_t table = text.find(kTableStart);
  if (table == npos) {
    return sections;
  }
  const std::string version = EntryVersion(text);
  const bool from6 = version >= "6.0";
  const bool before5 = version < "5.0";

  const std::size_t rule = lineStart(text, table);
  const std::size_t caption = rule < 2 ? 0 : lineStart(text, rule - 2);
  std::string_view general = text.substr(0, caption);
  while (!general.empty() &&
         (general.back() == '\r' || general.back() == '\n' || general.back() == ' ')) {
    general.remove_suffix(1);
  }
  sections.general = general;
  const std::size_t callStackEnd = text.find(kTableEnd, rule);
  sections.callStack = between(text, rule, callStackEnd == npos ? npos : callStackEnd + 1);

  sections.modules = tableAfter(text, nthHeader(text, table, 1));
  if (from6) {
    sections.processes = tableAfter(text, nthHeader(text, table, 2));
    const std::size_t header = nthHeader(text, table, 3);
    const std::size_t listing = header == npos ? npos : afterRule(text, header);
    if (listing != npos) {
      std::size_t end = text.find(kEmptyLine, listing > 2 ? listing - 2 : listing);
      const std::string_view cpu = cpuBlock(text, table);
      if (!cpu.empty()) {
        const auto cpuAt = static_cast<std::size_t>(cpu.data() - text.data());
        if (cpuAt >= listing && (end == npos || cpuAt < end)) {
          end = cpuAt >= 2 ? cpuAt - 2 : cpuAt;
        }
      }
      if (end == npos || end >= listing) {
        sections.assembler = between(text, listing, end);
      }
    }
  }
  sections.cpu = cpuBlock(text, table);
  if (before5) {
    // The third table, then its third following section header.
    std::size_t at = table;
    for (int i = 0; i < 2 && at != npos; ++i) {
      const std::size_t end = text.find(kTableEnd, at);
      at = end == npos ? npos : text.find(kTableStart, end + 1);
    }
    const std::size_t header = at == npos ? npos : nthHeader(text, at, 3);
    const std::size_t start = header == npos ? npos : afterRule(text, header);
    if (start != npos) {
      sections.reproduce = between(text, start, text.find(kEmptyLine, start));
    }
  }
  return sections;
}

}  // namespace zentralog
