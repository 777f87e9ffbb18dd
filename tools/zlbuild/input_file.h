// Checking a file named on the command line before reading it.
#ifndef TOOLS_ZLBUILD_INPUT_FILE_H_
#define TOOLS_ZLBUILD_INPUT_FILE_H_

#include <string>

namespace zlbuild {

// Whether `path` names a regular file, symbolic links followed. Otherwise false with a
// one-line `error` naming the file: missing, a folder, or another kind of file (a FIFO or a
// device, whose reading could block or never end).
bool checkInputFile(const std::string& path, std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_INPUT_FILE_H_
