/*
 * Splits an exported symbol name into a detail level, unit, class and procedure. parseExportName
 * tries demangling first; a name starting with "@" is undecorated into dotted form and passed to
 * the plain-name rule; any other name goes to that rule after withoutCloneSuffix. A leading "@"
 * left in the procedure is then turned into "_".
 */
#include "reporter/debuginfo/export_name_parser.h"

#include <optional>
#include <vector>

#include "reporter/debuginfo/cpp_symbol_name.h"

namespace zentralog {

namespace {

// Always yields at least one piece: text without a dot gives itself, and "a..b" gives an empty
// middle piece.
std::vector<std::string_view> splitAtDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos) {
      return parts;
    }
    start = dot + 1;
  }
}

// The rule for names that are not "@"-decorated (and for undecorated ones).
ExportNameParts parsePlainName(std::string_view name) {
  ExportNameParts parts;
  // Only the text before the first "@" is split, and only two or three pieces name a unit:
  // "A.B.C.D" leaves the parts at dlModule with no names.
  if (name.find('.') != std::string_view::npos) {
    const std::vector<std::string_view> pieces = splitAtDots(name.substr(0, name.find('@')));
    if (pieces.size() == 2 || pieces.size() == 3) {
      parts.detail = dlUnit;
      parts.unitName = std::string(pieces[0]) + ".pas";
      parts.className = pieces.size() == 3 ? std::string(pieces[1]) : std::string();
      parts.procedureName = std::string(pieces.back());
    }
    return parts;
  }
  // An empty name and a name starting with "?" stay at dlModule.
  if (!name.empty() && name[0] != '?') {
    parts.detail = dlProcedure;
    parts.procedureName = std::string(name);
  }
  return parts;
}

// "@Unit@Class@Proc$qqrv" -> "Unit.Class.Proc"; nullopt when there is no "$".
std::optional<std::string> undecoratedName(std::string_view name) {
  const std::size_t dollar = name.find('$');
  if (dollar == std::string_view::npos) {
    return std::nullopt;
  }
  // Drops the leading "@" and everything from "$" on. For example, "@Unit1@TWorker@Run$qqrv"
  // becomes "Unit1@TWorker@Run", and the loop turns it into "Unit1.TWorker.Run".
  std::string text(name.substr(1, dollar - 1));
  if (!text.empty() && text.back() == '@') {
    text.pop_back();
  }
  // Only the first "@@" is rewritten: "A@@B" becomes "A@_B", and the loop makes it "A._B". The
  // loop skips the character after each "@".
  if (const std::size_t doubled = text.find("@@"); doubled != std::string::npos) {
    text[doubled + 1] = '_';
  }
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '@') {
      text[i] = '.';
      i += 2;
    } else {
      ++i;
    }
  }
  return text;
}

ExportNameParts parseDemangled(const std::string& demangled) {
  const QualifiedName qualified = splitQualifiedName(demangled);
  ExportNameParts parts;
  parts.detail = dlProcedure;
  parts.className = qualified.scope;
  parts.procedureName = qualified.function;
  return parts;
}

}  // namespace

ExportNameParts parseExportName(std::string_view name) {
  ExportNameParts parts;
  if (std::optional<std::string> demangled = demangleSymbol(name)) {
    parts = parseDemangled(*demangled);
  } else if (name.starts_with("@")) {
    // A bare "@" or a name starting with "@$" is left at dlModule, as is a decorated name without
    // "$".
    if (name.size() > 1 && name[1] != '$') {
      if (std::optional<std::string> undecorated = undecoratedName(name)) {
        parts = parsePlainName(*undecorated);
      }
    }
  } else {
    parts = parsePlainName(withoutCloneSuffix(name));
  }
  if (!parts.procedureName.empty() && parts.procedureName[0] == '@') {
    parts.procedureName[0] = '_';
  }
  return parts;
}

}  // namespace zentralog
