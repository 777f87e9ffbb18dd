/*
 * Uploads a list of local files one at a time to a folder on an FTP server, using one web transfer
 * and reporting progress through the caller's callback. The combined size of the files that exist
 * is measured first, and every progress call carries it as the total. Each file is then read whole
 * and sent as its own store request. The first failing request stops the loop, so files sent
 * before it stay on the server.
 */
#include "reporter/web/ftp_upload.h"

#include <filesystem>
#include <optional>

#include "reporter/support/file_name_part.h"
#include "reporter/support/whole_file.h"
#include "reporter/web/web_error_text.h"

namespace zentralog {

namespace {

constexpr int kWebLibraryMissing = -1;

// Files whose size cannot be read add nothing. For example, paths of 100 and 50 bytes plus a
// missing third give 150.
std::uint64_t existingFilesSize(const std::vector<std::string>& paths) {
  std::uint64_t total = 0;
  for (const std::string& path : paths) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error)
      total += size;
  }
  return total;
}

}  // namespace

int UploadByFtp(const std::string& host, const std::string& directory, const std::string& user,
                std::string& errorText, const TUploadProgress& progress,
                const std::vector<std::string>& names, const std::vector<std::string>& paths,
                std::uint16_t port, const std::string& password, const TWebProxy& proxy) {
  errorText.clear();
  if (paths.empty())
    return 0;
  const TWebLibrary* library = BindWinINet();
  if (library == nullptr)
    return kWebLibraryMissing;

  const std::uint64_t total = existingFilesSize(paths);
  const auto notify = [&](TUploadStep step, std::uint64_t done) {
    if (progress)
      progress(step, total, done);
  };
  notify(kUploadStarting, 0);
  TWebTransfer transfer(*library, proxy, false);
  notify(kUploadConnected, 0);

  // A '/' is added unless the folder is empty or already ends in one, so folder "in" and file
  // "a.log" give "in/a.log".
  std::string folder = directory;
  if (!folder.empty() && !folder.ends_with('/'))
    folder += '/';
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::optional<std::string> bytes = readWholeFile(paths[i]);
    // A file that cannot be read is skipped without setting an error.
    if (!bytes)
      continue;
    TWebRequest request;
    request.verb = TWebVerb::kFtpStore;
    request.scheme = "ftp";
    request.host = host;
    request.port = port != 0 ? port : 21;
    // Only the file name part is used, taken from names[i] when it exists and otherwise from the
    // path.
    request.path = folder + std::string(fileNamePart(i < names.size() ? names[i] : paths[i]));
    request.user = user;
    request.password = password;
    request.body = *bytes;
    request.pieceSize = 1024;
    request.onPiece = [&](std::size_t written) { notify(kUploadSending, written); };
    TWebAnswer answer;
    if (const int result = transfer.perform(request, answer); result != 0) {
      errorText = WebErrorText(result, answer.serverLine);
      return result;
    }
  }
  return 0;
}

}  // namespace zentralog
