// The XML copy of a log: every entry's report cut into elements and attributes.
#ifndef REPORTER_ATTACH_LOG_XML_EXPORT_H_
#define REPORTER_ATTACH_LOG_XML_EXPORT_H_

#include <string>
#include <string_view>

namespace zentralog {

class TLogFile;

// The `Log` element of one entry: General, CallStack, Modules, Processes and Assembler
// (version "6.0" and later), CPU, and HoToReproduce (before "5.0"). Names of debug data
// shown undeciphered ("?p" and Base64) are deciphered with `password` when it is not empty
// and the result is a plain name. Lines end with CR LF.
std::string logEntryXml(std::string_view entry, std::string_view password);

// "<Doc>", the entries' Log elements indented by two spaces, "</Doc>"; deciphered with the
// log's password.
std::string logXmlDocument(const TLogFile& log);

// Writes logXmlDocument to `path` (created or truncated); false when it cannot be written.
[[nodiscard]] bool ExportLogXml(const TLogFile& log, const std::string& path);

// The XML copy that travels with a report: the log copy in the temporary folder (named
// after `logFileName`), or, when that name is empty, `wholeLogText` as the only entry, is
// exported with `password` to the temporary folder under the log's name with ".xml". False
// when the log copy cannot be read or the file cannot be written.
[[nodiscard]] bool WriteXmlCopy(std::string_view logFileName, std::string_view wholeLogText,
                                std::string password);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_LOG_XML_EXPORT_H_
