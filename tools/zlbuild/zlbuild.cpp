/*
 * Builds a Zentra options block for a linked module and writes it into that module, or with --map
 * writes only the module's map file. runZlbuild parses the arguments and checks the module file.
 * It then loads options and block fields from an optional description file, serializes the options
 * into the block's stream and adds code locations found through the module's ELF symbols. After
 * the password check and debug stream are added, the block and an optional version-note section go
 * to the module writer. Any failing step ends the run through fail, with one line on standard
 * error.
 */
#include "tools/zlbuild/zlbuild.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/config/block_date.h"
#include "reporter/config/module_version_note.h"
#include "reporter/config/options_block.h"
#include "reporter/config/options_block_writer.h"
#include "reporter/config/zentra_module_options.h"
#include "tools/zlbuild/block_description.h"
#include "tools/zlbuild/debug_stream_writer.h"
#include "tools/zlbuild/elf_symbols.h"
#include "tools/zlbuild/input_file.h"
#include "tools/zlbuild/map_file_writer.h"
#include "tools/zlbuild/module_block_writer.h"
#include "tools/zlbuild/option_fields.h"

namespace zlbuild {

namespace {

constexpr const char* kUsage =
    "usage: zlbuild [--options FILE] [--location ID=SYMBOL]... [--password TEXT]\n"
    "               [--description TEXT] [--module-version TEXT] [--appended] MODULE\n"
    "       zlbuild --map MODULE\n"
    "Writes the options block (and the version note) into the linked MODULE, or with --map\n"
    "only the map file next to it.\n";

// The parsed command line; `version` is created as soon as --description or --module-version
// appears, so a version note is written only when one of them was given.
struct Arguments {
  std::string module;
  std::string optionsFile;
  std::vector<std::string> locations;
  std::string password;
  std::optional<zentralog::ModuleVersionInfo> version;
  bool appended = false;
};

// Prints the message after the tool's name and yields the failure status, so callers can return it
// directly.
int fail(const std::string& message) {
  std::fprintf(stderr, "zlbuild: %s\n", message.c_str());
  return EXIT_FAILURE;
}

// Parses argv; on a bad command line sets `error`.
std::optional<Arguments> parseArguments(int argc, char** argv, std::string& error) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Takes the next argv entry as this option's value and moves i past it; at the end of argv it
    // sets `error` and yields nothing.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = "missing value after " + std::string(argument);
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    std::optional<std::string> text;
    if (argument == "--appended") {
      arguments.appended = true;
    } else if (argument == "--options" || argument == "--location" || argument == "--password" ||
               argument == "--description" || argument == "--module-version") {
      if (!(text = value())) {
        return std::nullopt;
      }
      if (argument == "--options") {
        arguments.optionsFile = *text;
      } else if (argument == "--location") {
        arguments.locations.push_back(*text);
      } else if (argument == "--password") {
        arguments.password = *text;
      } else {
        // Both version options fill the same record, so giving only one of them leaves the other
        // field as it was constructed.
        if (!arguments.version) {
          arguments.version.emplace();
        }
        (argument == "--description" ? arguments.version->description
                                     : arguments.version->version) = *text;
      }
    } else if (argument.starts_with("-") || !arguments.module.empty()) {
      error = "unexpected argument '" + std::string(argument) + "' (try 'zlbuild --help')";
      return std::nullopt;
    } else {
      arguments.module = argument;
    }
  }
  // The module path is the one required argument.
  if (arguments.module.empty()) {
    error = "no module given (try 'zlbuild --help')";
    return std::nullopt;
  }
  return arguments;
}

// SOURCE_DATE_EPOCH, when set, makes the block reproducible.
double compilationDate() {
  // Uses the variable when it is set and non-empty, read as decimal seconds; otherwise the current
  // time.
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && epoch[0] != '\0') {
    return zentralog::blockDateFromUnixSeconds(std::strtoll(epoch, nullptr, 10));
  }
  return zentralog::blockDateFromUnixSeconds(static_cast<std::int64_t>(std::time(nullptr)));
}

bool addLocation(const std::string& module, const std::string& entry,
                 zentralog::ZentraOptionsBlock& block, std::string& error) {
  // Splits at the first '=', so the symbol part may itself contain '='. Example: "3=main" gives id
  // 3 and symbol "main", "0x10=init" gives id 16; a missing '=', an id above 0xFF or an empty
  // symbol is rejected.
  const std::size_t equals = entry.find('=');
  const auto id = equals == std::string::npos
                      ? std::nullopt
                      : parseUnsignedValue(std::string_view(entry).substr(0, equals), 0xFF);
  if (!id || equals + 1 == entry.size()) {
    error = "bad location '" + entry + "' (expected ID=SYMBOL)";
    return false;
  }
  const std::string symbol = entry.substr(equals + 1);
  // The offset and length come from the module's ELF symbols; the id is narrowed to one byte,
  // which the 0xFF limit above keeps lossless.
  const auto code = findCodeSymbol(module, symbol);
  if (!code) {
    error = "symbol '" + symbol + "' not found in " + module;
    return false;
  }
  block.locations.push_back({static_cast<std::uint8_t>(*id), code->offset, code->length});
  return true;
}

}  // namespace

int runZlbuild(int argc, char** argv) {
  // A write beyond a file-size limit fails and is reported instead of ending the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help, --map and --version are recognized only with exactly these argument counts; in any
  // other position parseArguments rejects them as unexpected.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return EXIT_SUCCESS;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--map") {
    std::string error;
    return checkInputFile(argv[2], error) && writeModuleMapFile(argv[2], error) ? EXIT_SUCCESS
                                                                                : fail(error);
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("zlbuild %u\n", zentralog::kReporterBlockVersion);
    return EXIT_SUCCESS;
  }
  std::string error;
  const auto arguments = parseArguments(argc, argv, error);
  if (!arguments || !checkInputFile(arguments->module, error)) {
    return fail(error);
  }
  // The options start from their defaults with notification off; the block's version and date are
  // set before the description file is applied, which may change both the options and the block.
  zentralog::TZentraModuleOptions options("", /*notify=*/false);
  zentralog::ZentraOptionsBlock block;
  block.version = zentralog::kReporterBlockVersion;
  block.date = compilationDate();
  if (!arguments->optionsFile.empty() &&
      !applyDescriptionFile(arguments->optionsFile, options, block, error)) {
    return fail(error);
  }
  // Serialized after the description file so the stream holds its settings; locations, password
  // check and debug data are added to the block afterwards.
  options.SaveToStream(block.optionsStream);
  for (const std::string& location : arguments->locations) {
    if (!addLocation(arguments->module, location, block, error)) {
      return fail(error);
    }
  }
  // The same password text feeds both the check value and the debug stream.
  block.passwordCheck = zentralog::makePasswordCheck(arguments->password);
  block.debugData = buildDebugStream(arguments->module, arguments->password, error);
  if (!block.debugData) {
    return fail(error);
  }
  std::vector<NewSection> sections;
  // The version note becomes an extra section only when --description or --module-version was
  // given.
  if (arguments->version) {
    sections.push_back({std::string(zentralog::kVersionNoteSection),
                        zentralog::buildVersionNote(*arguments->version)});
  }
  // --appended selects the appended block form; otherwise the block goes into a section.
  const auto form =
      arguments->appended ? zentralog::BlockForm::kAppended : zentralog::BlockForm::kSection;
  if (!writeModuleBlock(arguments->module, block, form, std::move(sections), error)) {
    return fail(error);
  }
  return EXIT_SUCCESS;
}

}  // namespace zlbuild
