// The report's files stored in a folder of an FTP server, in passive mode.
#ifndef REPORTER_WEB_FTP_UPLOAD_H_
#define REPORTER_WEB_FTP_UPLOAD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/web/upload_progress.h"
#include "reporter/web/web_transfer.h"

namespace zentralog {

// Every existing file of `paths` stored as `directory`/<file name part of names[i]>, logged
// in with user and password. Returns 0 (also for no paths), -1 when the web library is
// missing, else the web error code of the first failing step with its WebErrorText (the
// server's last answer when it gave one) in `errorText`.
int UploadByFtp(const std::string& host, const std::string& directory, const std::string& user,
                std::string& errorText, const TUploadProgress& progress,
                const std::vector<std::string>& names, const std::vector<std::string>& paths,
                std::uint16_t port, const std::string& password, const TWebProxy& proxy);

}  // namespace zentralog

#endif  // REPORTER_WEB_FTP_UPLOAD_H_
