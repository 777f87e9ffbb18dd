// The "options" subcommand: shows or edits the options block of a module, a raw block file
// or an options-stream file.
#ifndef TOOLS_ZLOG_ZLOG_OPTIONS_H_
#define TOOLS_ZLOG_ZLOG_OPTIONS_H_

#include <span>

namespace zlog {

// zlog options show FILE
// zlog options set FILE Name=Value...
int runOptions(std::span<char*> args);

}  // namespace zlog

#endif  // TOOLS_ZLOG_ZLOG_OPTIONS_H_
