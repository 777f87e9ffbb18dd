// What the send-progress dialog shows while a report is delivered: the line of the
// recipient being served and the progress bar. Every call is a no-op without a dialog.
#ifndef REPORTER_SEND_MAIL_PROGRESS_H_
#define REPORTER_SEND_MAIL_PROGRESS_H_

#include <cstddef>
#include <string>

namespace zentralog {

class TSendProgressSession;
class TZentraModuleOptions;

// Not shared between threads; the dialog's session outlives this object.
class TMailProgress final {
 public:
  // `session` is null when no dialog was shown in this delivery.
  TMailProgress(const TZentraModuleOptions& options, TSendProgressSession* session);

  // Text `index` of the options, environment-expanded.
  std::string text(std::size_t index) const;
  void setRecipient(std::size_t number, std::size_t total);
  // "Message n/total: " and `text`.
  void SetProgressLine(const std::string& text);
  void SetProgressText(const std::string& text);
  // `position` from 0 to 100.
  void SetProgressPosition(int position);
  // Ends the dialog; later calls do nothing.
  void CloseProgress();
  bool isShown() const;

 private:
  const TZentraModuleOptions& options_;
  TSendProgressSession* session_;
  std::size_t number_ = 0;
  std::size_t total_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_SEND_MAIL_PROGRESS_H_
