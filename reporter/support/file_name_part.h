// The file-name part of a path: what follows its last folder separator.
#ifndef REPORTER_SUPPORT_FILE_NAME_PART_H_
#define REPORTER_SUPPORT_FILE_NAME_PART_H_

#include <string_view>

namespace zentralog {

// What follows the last of `separators` in `path`: "libc.so.6" for "/usr/lib/libc.so.6",
// "" for a path that ends in a separator, and `path` itself when it has none. The result
// points into `path`. Source names written on other systems need "/\\" as separators.
std::string_view fileNamePart(std::string_view path, std::string_view separators = "/");

}  // namespace zentralog

#endif  // REPORTER_SUPPORT_FILE_NAME_PART_H_
