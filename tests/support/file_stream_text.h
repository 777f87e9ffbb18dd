// The text written into a temporary C stream, for commands that write to a FILE*.
#ifndef TESTS_SUPPORT_FILE_STREAM_TEXT_H_
#define TESTS_SUPPORT_FILE_STREAM_TEXT_H_

#include <cstdio>
#include <string>

namespace zltest {

// Everything `file` holds, read from its start; the stream is closed.
std::string readAndClose(std::FILE* file);

}  // namespace zltest

#endif  // TESTS_SUPPORT_FILE_STREAM_TEXT_H_
