/*
 * Returns the part of a path after its last separator, as a view into that path.
 */
#include "reporter/support/file_name_part.h"

namespace zentralog {

std::string_view fileNamePart(std::string_view path, std::string_view separators) {
  const std::size_t separator = path.find_last_of(separators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace zentralog
