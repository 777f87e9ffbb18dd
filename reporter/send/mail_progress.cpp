/*
 * Forwards send-progress updates to the dialog session only while isShown reports an open dialog.
 * Recipient lines are prefixed with the counter recorded by setRecipient.
 */
#include "reporter/send/mail_progress.h"

#include "reporter/config/environment_expansion.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/ui/dialog_session.h"

namespace zentralog {

TMailProgress::TMailProgress(const TZentraModuleOptions& options, TSendProgressSession* session)
    : options_(options), session_(session) {}

std::string TMailProgress::text(std::size_t index) const {
  return expandEnvironmentReferences(options_.Text(index));
}

void TMailProgress::setRecipient(std::size_t number, std::size_t total) {
  number_ = number;
  total_ = total;
}

bool TMailProgress::isShown() const {
  // Checked before every update, so a null session or a closed dialog turns each call into
  // nothing.
  return session_ != nullptr && session_->isOpen();
}

void TMailProgress::SetProgressLine(const std::string& line) {
  if (isShown()) {
    // With number 2 and total 3, the dialog shows text 111, then " 2/3: " and the line.
    session_->setText(text(111) + " " + std::to_string(number_) + "/" + std::to_string(total_) +
                      ": " + line);
  }
}

void TMailProgress::SetProgressText(const std::string& line) {
  if (isShown()) {
    session_->setText(line);
  }
}

void TMailProgress::SetProgressPosition(int position) {
  if (isShown()) {
    session_->setPosition(position);
  }
}

void TMailProgress::CloseProgress() {
  if (isShown()) {
    session_->close();
  }
}

}  // namespace zentralog
