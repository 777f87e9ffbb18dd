/*
 * Builds the map as one string, in this order: a segment line running from offset 0 to the end of
 * the last run, one segment line per source run, the publics sorted by name, and the publics in
 * function order. It ends with a line-number block per run, four pairs to a row.
 * writeModuleMapFile reads the module's code ranges and writes that text next to it.
 */
#include "tools/zlbuild/map_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "reporter/support/file_name_part.h"
#include "reporter/support/format_hex.h"

namespace zlbuild {

namespace {

std::string mapName(const ProcedureName& procedure) {
  std::string text =
      procedure.className.empty() ? procedure.name : procedure.className + "." + procedure.name;
  // Drops blanks and the bytes 9 to 13 (tab through carriage return), so "A.b (x: Integer)"
  // becomes "A.b[x:Integer]" after the replacements below.
  std::erase_if(text, [](char c) { return c == ' ' || (c >= 9 && c <= 13); });
  std::replace(text.begin(), text.end(), '(', '[');
  std::replace(text.begin(), text.end(), ')', ']');
  return text;
}

}  // namespace

std::string mapFileText(const CodeLineRanges& code) {
  // The segment length is the end of the last run, or 0 when there are no runs.
  const std::uint32_t codeEnd = code.runs.empty() ? 0 : code.runs.back().end();
  std::string text;
  text += "\n Start         Length     Name                   Class\n";
  text +=
      " 0001:00000000 " + zentralog::formatHex(codeEnd, 8) + "H .text                   CODE\n\n";
  text += "Detailed map of segments\n\n";
  for (const SourceRun& run : code.runs) {
    text += " 0001:" + zentralog::formatHex(run.start(), 8) + " " +
            zentralog::formatHex(run.end() - run.start(), 8) +
            " C=CODE     S=.text    G=(none)   M=" +
            std::string(zentralog::fileNamePart(code.files[run.file])) + " ACBP=A9\n";
  }
  std::vector<std::pair<std::string, std::uint32_t>> publics;
  for (const CodeFunction& function : code.functions) {
    publics.emplace_back(mapName(function.name), function.start);
  }
  text += "\n  Address         Publics by Name\n\n";
  std::vector<std::pair<std::string, std::uint32_t>> byName = publics;
  // Pairs sort by name, then by start, so equal names appear in address order.
  std::sort(byName.begin(), byName.end());
  for (const auto& [name, start] : byName) {
    text += " 0001:" + zentralog::formatHex(start, 8) + "       " + name + "\n";
  }
  text += "\n  Address         Publics by Value\n\n";
  // "By Value" keeps the order of code.functions; nothing here sorts it by address.
  for (const auto& [name, start] : publics) {
    text += " 0001:" + zentralog::formatHex(start, 8) + "       " + name + "\n";
  }
  for (const SourceRun& run : code.runs) {
    const std::string file(zentralog::fileNamePart(code.files[run.file]));
    // "Unit.pas" gives "Line numbers for Unit(Unit.pas)"; with no dot, rfind gives npos and the
    // whole name is used.
    text += "\nLine numbers for " + file.substr(0, file.rfind('.')) + "(" + file +
            ") segment .text\n\n";
    for (std::size_t i = 0; i < run.ranges.size(); ++i) {
      char pair[32];
      // Each pair is the line right-aligned in six columns, then its address, e.g. "    42
      // 0001:00000010".
      std::snprintf(pair, sizeof(pair), "%6d 0001:%08X", run.ranges[i].line, run.ranges[i].start);
      text += pair;
      // A newline follows every fourth pair and the last one, so six ranges give rows of four and
      // two.
      text += (i % 4 == 3 || i + 1 == run.ranges.size()) ? "\n" : "";
    }
  }
  return text;
}

bool writeModuleMapFile(const std::string& moduleFileName, std::string& error) {
  const std::optional<CodeLineRanges> code = readCodeLineRanges(moduleFileName, error);
  if (!code) {
    return false;
  }
  const std::string mapFile =
      std::filesystem::path(moduleFileName).replace_extension(".map").string();
  std::ofstream out(mapFile, std::ios::binary | std::ios::trunc);
  out << mapFileText(*code);
  out.close();
  // Testing the stream after close catches failures to open, write or flush.
  if (!out) {
    error = "cannot write " + mapFile;
    return false;
  }
  return true;
}

}  // namespace zlbuild
