/*
 * Gathers the files of a report and packs them into one temporary archive. collectFiles builds the
 * path list in a fixed order (AttachedFiles, log copy, screenshot, HTML page, XML copy), lets the
 * event edit it, then drops every path that is not a regular file. PrepareAttachments zips what is
 * left. TPreparedAttachments holds the archive's path and removes that file when destroyed; its
 * moves pass the path on and empty the source, so only one object removes the file.
 */
#include "reporter/attach/prepare_attachments.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "reporter/attach/temporary_files.h"
#include "reporter/attach/zip_writer.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/support/file_name_part.h"
#include "reporter/support/trimmed_text.h"

namespace zentralog {
namespace {

// `AttachedFiles` cut at every ";", pieces trimmed, empty ones dropped.
std::vector<std::string> attachedFiles(std::string_view text) {
  std::vector<std::string> files;
  while (true) {
    // Example: " a; ;b;" yields "a" and "b". The last piece is the text after the final ";", or
    // the whole text when there is no ";".
    const std::size_t cut = text.find(';');
    const std::string_view piece = trimmed(text.substr(0, cut));
    if (!piece.empty()) {
      files.emplace_back(piece);
    }
    if (cut == std::string_view::npos) {
      return files;
    }
    text.remove_prefix(cut + 1);
  }
}

std::vector<std::string> collectFiles(const TZentraModuleOptions& options,
                                      const TAttachmentRequest& request) {
  std::vector<std::string> files = attachedFiles(options.AttachedFiles());
  // The log copy is left out only for e-mail when the report travels in the body.
  if (!request.forEmail || !options.ReportInMailBody()) {
    files.push_back(logCopyTempPath(request.logFileName));
  }
  const std::uint16_t flags = options.SendFlags();
  if (hasFlag(flags, SendFlag::kAttachScreenshot) && request.screenshotChosen) {
    files.push_back(screenshotTempPath());
  }
  if (hasFlag(flags, SendFlag::kAttachLastHtmlPage) && request.hasLastHtmlPage) {
    files.push_back(htmlPageTempPath());
  }
  if (hasFlag(flags, SendFlag::kAttachXmlLog)) {
    files.push_back(xmlCopyTempPath(request.logFileName));
  }
  if (request.attachedFilesEvent) {
    request.attachedFilesEvent(files);
  }
  // Runs after the event, so a path the event added is also dropped when missing. A failing check
  // counts as missing.
  std::erase_if(files, [](const std::string& path) {
    std::error_code error;
    return !std::filesystem::is_regular_file(path, error);
  });
  return files;
}

}  // namespace

TPreparedAttachments::TPreparedAttachments(std::vector<TAttachment> files, std::string archivePath)
    : files_(std::move(files)), archivePath_(std::move(archivePath)) {}

TPreparedAttachments::~TPreparedAttachments() {
  removeArchive();
}

TPreparedAttachments::TPreparedAttachments(TPreparedAttachments&& other) noexcept
    : files_(std::move(other.files_)), archivePath_(std::exchange(other.archivePath_, {})) {}

TPreparedAttachments& TPreparedAttachments::operator=(TPreparedAttachments&& other) noexcept {
  if (this != &other) {
    // The newer list may own the same path again: then the file is its archive now.
    if (archivePath_ != other.archivePath_) {
      removeArchive();
    }
    files_ = std::move(other.files_);
    archivePath_ = std::exchange(other.archivePath_, {});
  }
  return *this;
}

void TPreparedAttachments::removeArchive() noexcept {
  if (!archivePath_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(archivePath_, ignored);
  }
}

TPreparedAttachments PrepareAttachments(const TZentraModuleOptions& options,
                                        const TAttachmentStamps& stamps,
                                        const TAttachmentRequest& request) {
  const std::vector<std::string> files = collectFiles(options, request);
  const std::string archivePath = archiveTempPath();
  if (files.empty()) {
    // No archive of an earlier delivery may travel in place of this one.
    std::error_code ignored;
    std::filesystem::remove(archivePath, ignored);
  } else {
    TZipWriter archive(archivePath, options.ZipPassword());
    for (const std::string& path : files) {
      // A file that cannot be read is left out; the others still travel.
      static_cast<void>(archive.AddFile(path, std::string(fileNamePart(path))));
    }
  }
  // The archive is returned even when files was empty; its path then names the file just removed.
  return TPreparedAttachments({TAttachment{archivePath, AttachmentName(archivePath, stamps)}},
                              archivePath);
}

}  // namespace zentralog
