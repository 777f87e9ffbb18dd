#include "reporter/debuginfo/cpp_symbol_name.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace zentralog {

namespace {

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

constexpr std::string_view kOperator = "operator";
constexpr std::string_view kAnonymousNamespace = "(anonymous namespace)";

bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the operator token that starts at `text` (which begins with "operator"), so that
// "<", "()" or "->" in it are not taken for brackets.
std::size_t operatorTokenLength(std::string_view text) {
  std::size_t i = kOperator.size();
  if (text.substr(i, 2) == "()" || text.substr(i, 2) == "[]") {
    return i + 2;
  }
  constexpr std::string_view kSymbols = "<>=!+-*/%^&|~,";
  while (i < text.size() && kSymbols.find(text[i]) != std::string_view::npos) {
    ++i;
  }
  return i;
}

// The index of the ")" that closes the "(" at `open`, or npos.
std::size_t matchingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> demangleSymbol(std::string_view mangled) {
  if (!mangled.starts_with("_Z")) {
    return std::nullopt;
  }
  return demangleName(mangled);
}

std::optional<std::string> demangleName(std::string_view mangled) {
  const std::string input(mangled);
  int status = 0;
  std::unique_ptr<char, FreeDeleter> text(
      abi::__cxa_demangle(input.c_str(), nullptr, nullptr, &status));
  if (status != 0 || !text) {
    return std::nullopt;
  }
  return std::string(text.get());
}

QualifiedName splitQualifiedName(std::string_view demangled) {
  if (const std::size_t clone = demangled.find(" [clone "); clone != std::string_view::npos) {
    demangled = demangled.substr(0, clone);
  }
  // One pass at bracket depth 0: remember the last "::" and the last blank before the
  // parameter list, and stop at the list's "(".
  std::size_t nameStart = 0;
  std::size_t lastScope = std::string_view::npos;
  std::size_t end = demangled.size();
  int depth = 0;
  for (std::size_t i = 0; i < demangled.size();) {
    const std::string_view rest = demangled.substr(i);
    const bool wordStart = i == 0 || !isIdentifierChar(demangled[i - 1]);
    if (depth == 0 && rest.starts_with(kAnonymousNamespace)) {
      i += kAnonymousNamespace.size();
      continue;
    }
    if (wordStart && rest.starts_with(kOperator) &&
        (rest.size() == kOperator.size() || !isIdentifierChar(rest[kOperator.size()]))) {
      i += operatorTokenLength(rest);
      continue;
    }
    const char c = demangled[i];
    if (depth == 0 && c == '(') {
      // A parameter list followed by "::" belongs to an enclosing function of a local
      // entity ("f()::{lambda()#1}"); the last one is the function's own.
      const std::size_t close = matchingParenthesis(demangled, i);
      if (close == std::string_view::npos || demangled.substr(close + 1, 2) != "::") {
        end = i;
        break;
      }
      i = close + 1;
      continue;
    }
    if (c == '<' || c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == '>' || c == ')' || c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (depth == 0 && c == ' ') {
      nameStart = i + 1;
      lastScope = std::string_view::npos;
    } else if (depth == 0 && rest.starts_with("::")) {
      lastScope = i;
      i += 2;
      continue;
    }
    ++i;
  }
  if (lastScope == std::string_view::npos) {
    return {"", std::string(demangled.substr(nameStart, end - nameStart))};
  }
  return {std::string(demangled.substr(nameStart, lastScope - nameStart)),
          std::string(demangled.substr(lastScope + 2, end - lastScope - 2))};
}

std::string_view withoutCloneSuffix(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kSuffixes = {
      ".cold", ".part.", ".isra.", ".constprop.", ".lto_priv.", ".localalias"};
  std::size_t cut = name.size();
  for (std::string_view suffix : kSuffixes) {
    const std::size_t at = name.find(suffix);
    if (at != std::string_view::npos && at > 0 && at < cut) {
      cut = at;
    }
  }
  return name.substr(0, cut);
}

}  // namespace zentralog
