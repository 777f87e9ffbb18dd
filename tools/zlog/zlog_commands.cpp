#include "zlog_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "zlog_disasm.h"
#include "zlog_log.h"
#include "zlog_options.h"
#include "zlog_symbolize.h"

namespace zlog {

namespace {

void printUsage(std::FILE* out) {
  std::fputs("usage: zlog COMMAND [ARGS...]\n\ncommands:\n", out);
  for (const Command& command : commands()) {
    std::fprintf(out, "  %.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.synopsis.size()), command.synopsis.data());
  }
}

}  // namespace

std::span<const Command> commands() {
  static const Command kCommands[] = {
      {"version", "",
       [](std::span<char*>) {
         std::puts("zlog 1.0");
         return EXIT_SUCCESS;
       }},
      {"disasm", "[--bits 32|64] [--origin ADDRESS] HEXBYTES | FILE SYMBOL", runDisasm},
      {"options", "show FILE | set FILE Name=Value...", runOptions},
      {"log", "show FILE [N] | field FILE N KEY | count FILE", runLog},
      {"symbolize", "[--password TEXT] FILE ADDRESS...", runSymbolize},
  };
  return kCommands;
}

int runZlog(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
    printUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? EXIT_FAILURE : EXIT_SUCCESS;
  }
  const std::string_view name = argv[1];
  for (const Command& command : commands()) {
    if (command.name == name) {
      return command.run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
  }
  std::fprintf(stderr, "zlog: unknown command '%s' (try 'zlog --help')\n", argv[1]);
  return EXIT_FAILURE;
}

}  // namespace zlog
