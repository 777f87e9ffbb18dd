#include "reporter/debuginfo/debug_file_name.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zentralog {

std::string debugFileName(const std::string& moduleFileName, const char* extension) {
  return std::filesystem::path(moduleFileName).replace_extension(extension).string();
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  if (file.bad()) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace zentralog
