// Writing a file's whole content at once.
#ifndef REPORTER_SUPPORT_WHOLE_FILE_H_
#define REPORTER_SUPPORT_WHOLE_FILE_H_

#include <cstdint>
#include <span>
#include <string>

namespace zentralog {

// Creates or truncates the file `path` and writes `bytes` into it. False when the file
// cannot be opened or a write fails; the file may then hold part of the bytes.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_WHOLE_FILE_H_
