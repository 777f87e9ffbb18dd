// The attachment list of a delivery: the files that travel with a report, packed into the
// temporary archive "BugReport.zip".
#ifndef REPORTER_ATTACH_PREPARE_ATTACHMENTS_H_
#define REPORTER_ATTACH_PREPARE_ATTACHMENTS_H_

#include <functional>
#include <string>
#include <vector>

#include "reporter/attach/attachment_name.h"

namespace zentralog {

class TZentraModuleOptions;

// What a delivery knows besides the options when it prepares its attachments.
struct TAttachmentRequest {
  // E-mail leaves the log copy out when the report travels in the body; the web never does.
  bool forEmail = true;
  // The log file's full name (its file name part names the log copy and the XML copy).
  std::string logFileName;
  // The user's choice to attach the screenshot (the dialog's check box).
  bool screenshotChosen = false;
  // The last HTML page text of a web application is not empty.
  bool hasLastHtmlPage = false;
  // The attached-files event: may add or remove paths; an empty function is skipped.
  std::function<void(std::vector<std::string>& files)> attachedFilesEvent;
};

// A file to send: its path and the name it is attached under (AttachmentName).
struct TAttachment {
  std::string path;
  std::string name;
};

// The prepared list. It owns the temporary archive and deletes it when destroyed (a moved
// or already deleted archive is no error). Only one may live at a time: assigning a newer
// list over an older one hands the archive over without deleting it.
class TPreparedAttachments final {
 public:
  TPreparedAttachments() = default;
  TPreparedAttachments(std::vector<TAttachment> files, std::string archivePath);
  ~TPreparedAttachments();
  TPreparedAttachments(TPreparedAttachments&& other) noexcept;
  TPreparedAttachments& operator=(TPreparedAttachments&& other) noexcept;
  TPreparedAttachments(const TPreparedAttachments&) = delete;
  TPreparedAttachments& operator=(const TPreparedAttachments&) = delete;

  // The files to send: the archive alone, also when none was made (then the path names a
  // missing file, which senders skip).
  const std::vector<TAttachment>& Files() const { return files_; }
  // The temporary archive's path; empty for a default-constructed list.
  const std::string& ArchivePath() const { return archivePath_; }

 private:
  void removeArchive() noexcept;

  std::vector<TAttachment> files_;
  std::string archivePath_;
};

// Builds the list from `AttachedFiles`, the log copy, the screenshot, the HTML page and the
// XML copy (each in temporaryFolder()), runs the attached-files event, drops missing files
// and packs the rest into the archive with `ZipPassword`, each under its file name part. A
// file that cannot be read is left out of the archive. Never throws for a file problem.
[[nodiscard]] TPreparedAttachments PrepareAttachments(const TZentraModuleOptions& options,
                                                      const TAttachmentStamps& stamps,
                                                      const TAttachmentRequest& request);

}  // namespace zentralog

#endif  // REPORTER_ATTACH_PREPARE_ATTACHMENTS_H_
