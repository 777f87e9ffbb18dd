/*
 * Rewinds the stream, reads it to the end in 4096-byte chunks, and then closes it.
 */
#include "tests/support/file_stream_text.h"

namespace zltest {

std::string readAndClose(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

}  // namespace zltest
