// The temporary files of a delivery, all in the temporary folder.
#ifndef REPORTER_ATTACH_TEMPORARY_FILES_H_
#define REPORTER_ATTACH_TEMPORARY_FILES_H_

#include <string>
#include <string_view>

namespace zentralog {

// "$TMPDIR/", or "/tmp/" when TMPDIR is unset or empty; always ends with "/".
std::string temporaryFolder();

// "Screenshot.png" in the temporary folder.
std::string screenshotTempPath();
// The log file's name part in the temporary folder: the log copy.
std::string logCopyTempPath(std::string_view logFileName);
// The log copy's path with the extension ".xml": the XML copy.
std::string xmlCopyTempPath(std::string_view logFileName);
// "LastHTMLPage.html" in the temporary folder.
std::string htmlPageTempPath();
// "BugReport.zip" in the temporary folder.
std::string archiveTempPath();

}  // namespace zentralog

#endif  // REPORTER_ATTACH_TEMPORARY_FILES_H_
