// The subcommands of the companion command-line tool.
#ifndef TOOLS_ZLOG_ZLOG_COMMANDS_H_
#define TOOLS_ZLOG_ZLOG_COMMANDS_H_

#include <span>
#include <string_view>

namespace zlog {

// One subcommand: `run` gets the arguments after the subcommand's name and returns the
// process exit code. It writes its results to standard output and one-line errors to
// standard error. `synopsis` is its usage line after the name, `summary` says what it does.
struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(std::span<char*> args);
};

// Every subcommand, in the order the usage text lists them.
std::span<const Command> commands();

// Dispatches argv to a subcommand. Prints the usage for --help, no arguments or an unknown
// subcommand, the version for --version, and a subcommand's own usage for
// "zlog COMMAND --help".
int runZlog(int argc, char** argv);

}  // namespace zlog

#endif  // TOOLS_ZLOG_ZLOG_COMMANDS_H_
