// Reading a whole small text file, such as the system's description files.
#ifndef REPORTER_SUPPORT_TEXT_FILE_H_
#define REPORTER_SUPPORT_TEXT_FILE_H_

#include <filesystem>
#include <string>

namespace zentralog {

// The file's bytes; empty when it cannot be read.
std::string readTextFile(const std::filesystem::path& path);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_TEXT_FILE_H_
