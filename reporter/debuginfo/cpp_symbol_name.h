// Demangling of C++ symbol names and their split into scope and function name.
#ifndef REPORTER_DEBUGINFO_CPP_SYMBOL_NAME_H_
#define REPORTER_DEBUGINFO_CPP_SYMBOL_NAME_H_

#include <optional>
#include <string>
#include <string_view>

namespace zentralog {

struct QualifiedName {
  std::string scope;     // "ns::Class", empty for a function at global scope
  std::string function;  // "method", template arguments kept
};

// The demangled text of an Itanium-mangled name ("_Z..."), or nullopt for other names and
// for names the demangler rejects. Allocates; not for signal handlers.
std::optional<std::string> demangleSymbol(std::string_view mangled);

// The demangled text of a mangled symbol or type name ("N2ns6WidgetE"), or nullopt when the
// demangler rejects it. Allocates; not for signal handlers.
std::optional<std::string> demangleName(std::string_view mangled);

// Splits a demangled function name into the scope before its last top-level "::" and the
// function name, dropping the parameter list, qualifiers after it, a template function's
// return type and compiler clone suffixes (" [clone .cold]").
QualifiedName splitQualifiedName(std::string_view demangled);

// A symbol name without the compiler's clone suffixes (".cold", ".part.3", ".isra.0",
// ".constprop.0", ".lto_priv.0", ".localalias"), which name no source construct.
std::string_view withoutCloneSuffix(std::string_view name);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_CPP_SYMBOL_NAME_H_
