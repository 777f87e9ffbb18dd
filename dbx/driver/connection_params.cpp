// Parsing of the driver's parameter lines.
#include "dbx/driver/connection_params.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace dbx::driver {
namespace {

std::string lowerCase(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127; lower-casing is byte
  // by byte, ASCII only.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::optional<bool> parseBoolean(const std::string& value) {
  const std::string lower = lowerCase(value);
  if (lower == "true")
    return true;
  if (lower == "false")
    return false;
  return std::nullopt;
}

std::optional<Isolation> parseIsolation(const std::string& value) {
  const std::string lower = lowerCase(value);
  // Both spellings of read committed are accepted.
  if (lower == "readcommited" || lower == "readcommitted")
    return Isolation::kReadCommitted;
  if (lower == "repeatableread" || lower == "snapshot")
    return Isolation::kSnapshot;
  return std::nullopt;
}

// Applies one name/value pair; false when the value is not acceptable for the name.
bool apply(const std::string& name, const std::string& value, ConnectionParams* params) {
  if (name == "database") {
    params->database = value;
  } else if (name == "user_name") {
    params->userName = value;
  } else if (name == "password") {
    params->password = value;
  } else if (name == "rolename") {
    params->roleName = value;
  } else if (name == "sqldialect") {
    // The value is not trimmed, so "3 " or "03" is rejected as a bad value.
    if (value != "1" && value != "3")
      return false;
    params->sqlDialect = value == "1" ? 1 : 3;
  } else if (name == "interbase transisolation") {
    auto isolation = parseIsolation(value);
    if (!isolation)
      return false;
    params->isolation = *isolation;
  } else {
    // The three boolean names share one parse; any other name leaves flag null and returns true,
    // so unknown names are ignored.
    bool* flag = name == "waitonlocks"    ? &params->waitOnLocks
                 : name == "commitretain" ? &params->commitRetain
                 : name == "trim char"    ? &params->trimChar
                                          : nullptr;
    if (flag == nullptr)
      return true;
    auto parsed = parseBoolean(value);
    if (!parsed)
      return false;
    *flag = *parsed;
  }
  return true;
}

}  // namespace

std::optional<ConnectionParams> parseConnectionParams(const std::string& text, std::string* error) {
  ConnectionParams params;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline leaves the '\r' of CRLF text in place; dropping it lets "SQLDialect=3\r" parse as 3.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    // The split is at the first '=', so a value may itself contain '='; "Password=a=b" sets the
    // password to "a=b".
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      *error = "connection parameter line without '=': " + line;
      return std::nullopt;
    }
    // Only the name is lower-cased; the value is passed exactly as written, which is why the
    // boolean and isolation parsers lower-case it themselves.
    if (!apply(lowerCase(line.substr(0, equals)), line.substr(equals + 1), &params)) {
      *error = "bad connection parameter value: " + line;
      return std::nullopt;
    }
  }
  // Each line overwrites what an earlier line set for the same name, and unset names keep the
  // ConnectionParams defaults.
  return params;
}

}  // namespace dbx::driver
