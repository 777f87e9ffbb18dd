/*
 * Reads a whole file in binary mode by streaming its buffer into a string.
 */
#include "reporter/support/text_file.h"

#include <fstream>
#include <sstream>

namespace zentralog {

std::string readTextFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace zentralog
