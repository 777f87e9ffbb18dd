// The "log" subcommand: entries, items and the entry count of a log file.
#ifndef TOOLS_ZLOG_ZLOG_LOG_H_
#define TOOLS_ZLOG_ZLOG_LOG_H_

#include <cstdio>
#include <span>

namespace zlog {

// zlog log show FILE [N]     every entry, or entry N (from 1), with LF line ends
// zlog log field FILE N KEY  the value of item KEY ("2.8") of entry N
// zlog log count FILE        the number of entries
// zlog log xml FILE [--password TEXT]
//                            the XML copy of the log, as delivery attaches it (CR LF lines)
// Text that is no log entry is skipped as the reporter skips it. Writes results to `out`
// and one-line errors to `err`; returns the exit code.
int logCommand(std::span<char*> args, std::FILE* out, std::FILE* err);

int runLog(std::span<char*> args);

}  // namespace zlog

#endif  // TOOLS_ZLOG_ZLOG_LOG_H_
