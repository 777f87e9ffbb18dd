/*
 * Dispatches the zlog command line to one of its subcommands, which are kept in a static table
 * that also feeds the general and per-command usage texts. runZlog itself handles no arguments,
 * --help and --version. Otherwise it looks up the first argument by name and calls that command's
 * run function with the arguments after the name.
 */
#include "zlog_commands.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "zlog_disasm.h"
#include "zlog_log.h"
#include "zlog_options.h"
#include "zlog_symbolize.h"

namespace zlog {

namespace {

constexpr const char* kVersion = "zlog 1.0";

void printUsage(std::FILE* out) {
  std::fputs(
      "usage: zlog COMMAND [ARGS...]\n       zlog COMMAND --help\n       zlog --version\n\n"
      "commands:\n",
      out);
  // Each name is padded to nine columns so the summaries line up.
  for (const Command& command : commands()) {
    std::fprintf(out, "  %-9.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  }
}

void printCommandUsage(const Command& command) {
  std::printf("usage: zlog %.*s %.*s\n\n%.*s\n", static_cast<int>(command.name.size()),
              command.name.data(), static_cast<int>(command.synopsis.size()),
              command.synopsis.data(), static_cast<int>(command.summary.size()),
              command.summary.data());
}

bool asksForHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

}  // namespace

std::span<const Command> commands() {
  // A function-local static, so the returned span stays valid for the whole run; table order is
  // the order in which the usage lists the commands.
  static const Command kCommands[] = {
      {"version", "", "writes the version of zlog",
       [](std::span<char*>) {
         std::puts(kVersion);
         return EXIT_SUCCESS;
       }},
      {"disasm", "[--bits 32|64] [--origin ADDRESS] HEXBYTES | FILE SYMBOL",
       "lists x86 code: hexadecimal bytes, or a function of a 64-bit x86 ELF file", runDisasm},
      {"options", "show FILE | set FILE Name=Value...",
       "shows or changes the options block of a module, a raw block or an options stream",
       runOptions},
      {"log", "show FILE [N | --last] | field FILE N KEY | count FILE | xml FILE [--password TEXT]",
       "shows the entries and items of a log file (.elf), or its XML copy", runLog},
      {"symbolize",
       "[--password TEXT] [--base HANDLE] [--addr2line [--functions]] FILE [ADDRESS...]",
       "source locations of addresses of an ELF file (read from standard input when none "
       "are given)",
       runSymbolize},
  };
  return kCommands;
}

int runZlog(int argc, char** argv) {
  // A write beyond a file-size limit fails and is reported instead of ending the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  // With no command the usage goes to standard error and the run fails; an explicit --help prints
  // it to standard output and succeeds.
  if (argc < 2 || asksForHelp(argv[1])) {
    printUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? EXIT_FAILURE : EXIT_SUCCESS;
  }
  const std::string_view name = argv[1];
  if (name == "--version") {
    std::puts(kVersion);
    return EXIT_SUCCESS;
  }
  for (const Command& command : commands()) {
    if (command.name == name) {
      // Only "zlog COMMAND --help" with nothing after it prints the command's usage; --help
      // anywhere else is passed on to the command's own parser.
      if (argc == 3 && asksForHelp(argv[2])) {
        printCommandUsage(command);
        return EXIT_SUCCESS;
      }
      // The span skips the program and command names, so run sees argv from index 2 on.
      return command.run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
  }
  std::fprintf(stderr, "zlog: unknown command '%s' (try 'zlog --help')\n", argv[1]);
  return EXIT_FAILURE;
}

}  // namespace zlog
