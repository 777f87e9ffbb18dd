/*
 * Builds the fixed temporary paths of a delivery by appending file names to the folder taken from
 * TMPDIR, or /tmp.
 */
#include "reporter/attach/temporary_files.h"

#include <cstdlib>

#include "reporter/support/file_name_part.h"

namespace zentralog {

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  // The path is never empty at this point, so back() is valid.
  if (path.back() != '/') {
    path += '/';
  }
  return path;
}

std::string screenshotTempPath() {
  return temporaryFolder() + "Screenshot.png";
}

std::string logCopyTempPath(std::string_view logFileName) {
  return temporaryFolder() + std::string(fileNamePart(logFileName));
}

std::string xmlCopyTempPath(std::string_view logFileName) {
  std::string path = logCopyTempPath(logFileName);
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The path always contains the folder's slash, so only a dot in the file name counts:
  // "/tmp/app.log" gives "/tmp/app.xml", and "/tmp/app" gives "/tmp/app.xml".
  if (dot != std::string::npos && dot > slash) {
    path.erase(dot);
  }
  return path + ".xml";
}

std::string htmlPageTempPath() {
  return temporaryFolder() + "LastHTMLPage.html";
}

std::string archiveTempPath() {
  return temporaryFolder() + "BugReport.zip";
}

}  // namespace zentralog
