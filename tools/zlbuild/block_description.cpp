/*
 * Applies "Name=Value" settings to a module's options and options block, either one assignment at
 * a time or line by line from a text file. assignSetting writes the two raw block bytes itself and
 * hands every other name to assignOption. applyDescriptionFile feeds each meaningful line through
 * assignSetting and puts the file and line number in front of the first error.
 */
#include "tools/zlbuild/block_description.h"

#include <fstream>

#include "tools/zlbuild/input_file.h"
#include "tools/zlbuild/option_fields.h"

namespace zlbuild {

bool assignSetting(zentralog::TZentraModuleOptions& options, zentralog::ZentraOptionsBlock& block,
                   std::string_view assignment, std::string& error) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    error = "expected Name=Value, got '" + std::string(assignment) + "'";
    return false;
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  // These two names bypass the options and write the block fields directly; the value is parsed
  // with 0xFF as its limit before the cast to a byte.
  if (name == "Byte14" || name == "Byte15") {
    const auto byte = parseUnsignedValue(value, 0xFF);
    if (!byte) {
      error = "bad value '" + std::string(value) + "' for " + std::string(name);
      return false;
    }
    (name == "Byte14" ? block.leakSwitches : block.leakFromMainModule) =
        static_cast<std::uint8_t>(*byte);
    return true;
  }
  return assignOption(options, name, value, error);
}

bool applyDescriptionFile(const std::string& path, zentralog::TZentraModuleOptions& options,
                          zentralog::ZentraOptionsBlock& block, std::string& error) {
  if (!checkInputFile(path, error)) {
    return false;
  }
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    // Dropping a trailing carriage return lets files with CRLF line endings give the same names
    // and values.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (!assignSetting(options, block, line, error)) {
      // For example "opts.txt:3: bad value 'x' for Byte14"; settings from earlier lines stay
      // applied.
      error = path + ":" + std::to_string(number) + ": " + error;
      return false;
    }
  }
  // Reaching the end of the file stops getline without setting badbit, so only a real read error
  // fails here.
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace zlbuild
