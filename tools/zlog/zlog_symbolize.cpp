/*
 * Implements the symbolize subcommand. It parses the command line into SymbolizeArguments, checks
 * the file and loads it as the only module in a modules list, then turns each address into a
 * source location. The addresses are the operands, or the words read from `in` when there are
 * none. With --base, each run-time address is rebased onto the module's ELF load base before
 * lookup. Each result is printed as a tab-separated row or in addr2line's layout, and a bad word
 * sets a failing exit code without stopping the others.
 */
#include "zlog_symbolize.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hex_address.h"
#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/support/format_hex.h"
#include "tools/zlbuild/input_file.h"

namespace zlog {

namespace {

// Gives the enumerator's name for the row output; dlNone and any value the switch does not list
// fall through to "dlNone".
const char* detailName(zentralog::TDetailLevel detail) {
  switch (detail) {
    case zentralog::dlModule:
      return "dlModule";
    case zentralog::dlProcedure:
      return "dlProcedure";
    case zentralog::dlUnit:
      return "dlUnit";
    case zentralog::dlLine:
      return "dlLine";
    case zentralog::dlNone:
      break;
  }
  return "dlNone";
}

constexpr const char* kUsage =
    "usage: zlog symbolize [--password TEXT] [--base HANDLE] [--addr2line [--functions]] FILE "
    "[ADDRESS...]";

int usageError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "zlog symbolize: %s\n%s\n", message.c_str(), kUsage);
  return EXIT_FAILURE;
}

// A base of 0 means addresses are taken as file addresses unchanged.
struct SymbolizeArguments {
  std::string password;
  std::uint64_t base = 0;
  bool addr2line = false;
  bool functions = false;
  std::string fileName;
  std::vector<std::string> addresses;
};

// Parses the options and operands; false with `error` on a bad command line.
bool parseArguments(std::span<char*> args, SymbolizeArguments& parsed, std::string& error) {
  // After the first non-option word or "--", every later word is an operand, even one starting
  // with "-".
  bool operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The first operand is the file name and each later one an address, so "lib.so 1a2b 3c4d"
    // gives fileName "lib.so" and two addresses.
    if (operands || !arg.starts_with("-")) {
      (parsed.fileName.empty() ? parsed.fileName : parsed.addresses.emplace_back()) = arg;
      operands = true;
    } else if (arg == "--") {
      operands = true;
    } else if (arg == "--addr2line") {
      parsed.addr2line = true;
    } else if (arg == "--functions" || arg == "-f") {
      parsed.functions = true;
    } else if (arg == "--password" || arg == "--base") {
      // Both options consume the next argument, so a trailing --password or --base with nothing
      // after it is an error.
      if (i + 1 >= args.size()) {
        error = "missing value after " + std::string(arg);
        return false;
      }
      const std::string_view value = args[++i];
      if (arg == "--password") {
        parsed.password = value;
      } else if (const std::optional<std::uint64_t> base = parseAddress(value)) {
        parsed.base = *base;
      } else {
        error = "--base takes the module's handle in hexadecimal, not '" + std::string(value) + "'";
        return false;
      }
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  if (parsed.fileName.empty()) {
    error = "no file given";
    return false;
  }
  // The option combination is checked only after all arguments are read, so the order of
  // --functions and --addr2line does not matter.
  if (parsed.functions && !parsed.addr2line) {
    error = "--functions goes with --addr2line";
    return false;
  }
  return true;
}

// The words of `in`, separated by blanks and line ends.
std::vector<std::string> wordsOf(std::FILE* in) {
  std::vector<std::string> words;
  std::string word;
  // Reads byte by byte until EOF; any isspace character ends a word, and a last word without a
  // trailing line end is still kept.
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (std::isspace(c)) {
      if (!word.empty()) {
        words.push_back(std::move(word));
        word.clear();
      }
    } else {
      word += static_cast<char>(c);
    }
  }
  if (!word.empty()) {
    words.push_back(std::move(word));
  }
  return words;
}

// "UNIT:LINE" as addr2line writes it, "??" for what is not known; with `functions` the
// procedure's line comes first.
std::string addr2lineText(const zentralog::TCodeLocation& location, bool functions) {
  // With `functions` the text spans two lines, for example "Foo\nmain.pas:12"; a line of 0 or
  // below prints "?".
  std::string text;
  if (functions) {
    text = (location.procedureName.empty() ? std::string("??") : location.procedureName) + "\n";
  }
  return text + (location.unitName.empty() ? std::string("??") : location.unitName) + ":" +
         (location.line > 0 ? std::to_string(location.line) : std::string("?"));
}

}  // namespace

std::string symbolizedLine(std::uint64_t address, const zentralog::TCodeLocation& location) {
  // Empty name fields still keep their tabs, so every row has the same seven columns.
  return zentralog::formatHex(address, 16) + "\t" + detailName(location.detail) + "\t" +
         location.unitName + "\t" + location.className + "\t" + location.procedureName + "\t" +
         std::to_string(location.line) + "\t" + std::to_string(location.linesFromProcedureStart);
}

zentralog::TCodeLocation symbolizeAddress(zentralog::TZentraModulesList& modules,
                                          std::uint64_t address) {
  zentralog::TCodeLocation location;
  // The call's result is not checked; `location` is returned as the call left it.
  zentralog::LocateAddressLazy(modules, static_cast<std::uintptr_t>(address), location);
  return location;
}

int symbolizeCommand(std::span<char*> args, std::FILE* in, std::FILE* out, std::FILE* err) {
  SymbolizeArguments arguments;
  std::string error;
  if (!parseArguments(args, arguments, error)) {
    return usageError(err, error);
  }
  // The path is checked before describeFile, so a missing or unreadable file gets checkInputFile's
  // message rather than the ELF one.
  if (!zlbuild::checkInputFile(arguments.fileName, error)) {
    std::fprintf(err, "zlog symbolize: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  std::unique_ptr<zentralog::TZentraModuleInfo> module =
      zentralog::TZentraModuleInfo::describeFile(arguments.fileName, arguments.password);
  if (!module) {
    std::fprintf(err, "zlog symbolize: %s is not a readable ELF file\n",
                 arguments.fileName.c_str());
    return EXIT_FAILURE;
  }
  // Offline nothing of the reporter itself is being reported, so frames in its own sources
  // are described in full instead of as bare module rows.
  zentralog::setReportingInternalError();
  // The load base is read before `module` is moved into the list, because the pointer is empty
  // afterwards.
  const std::uint64_t loadBase = module->elfImage().loadBase();
  zentralog::TZentraModulesList modules;
  modules.add(std::move(module));
  // Command-line addresses take precedence; `in` is read only when none were given.
  const std::vector<std::string> words =
      arguments.addresses.empty() ? wordsOf(in) : arguments.addresses;
  int status = EXIT_SUCCESS;
  for (const std::string& word : words) {
    const std::optional<std::uint64_t> address = parseAddress(word);
    // With --base, an address below the handle would wrap around in the unsigned subtraction, so
    // it is rejected instead.
    if (!address || *address < arguments.base) {
      std::fprintf(err,
                   address ? "zlog symbolize: '%s' lies below the module's handle\n"
                           : "zlog symbolize: '%s' is not a hexadecimal address\n",
                   word.c_str());
      status = EXIT_FAILURE;
      continue;
    }
    // The handle is where the file's lowest load segment was mapped.
    const std::uint64_t fileAddress =
        arguments.base == 0 ? *address : *address - arguments.base + loadBase;
    // With base 0x7f0000 and load base 0x400000, address 0x7f1234 becomes file address 0x401234
    // (0x7f1234 - 0x7f0000 + 0x400000).
    const zentralog::TCodeLocation location = symbolizeAddress(modules, fileAddress);
    // The row form prints the rebased file address, not the run-time address that was given.
    const std::string line = arguments.addr2line ? addr2lineText(location, arguments.functions)
                                                 : symbolizedLine(fileAddress, location);
    std::fprintf(out, "%s\n", line.c_str());
  }
  // A single bad word is enough to return EXIT_FAILURE, even though the other lines were printed.
  return status;
}

int runSymbolize(std::span<char*> args) {
  // Binds the command to the process's standard streams; tests can call symbolizeCommand with
  // other streams.
  return symbolizeCommand(args, stdin, stdout, stderr);
}

}  // namespace zlog
