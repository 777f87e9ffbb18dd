// The send-progress display a web delivery drives: shown for an attempt, given a text and a
// position (0 to 100), closed when the attempt ends.
#ifndef REPORTER_WEB_SEND_PROGRESS_H_
#define REPORTER_WEB_SEND_PROGRESS_H_

#include <string_view>

namespace zentralog {

class TSendProgress {
 public:
  virtual ~TSendProgress() = default;
  virtual void ShowSendProgress(bool topMost) = 0;
  virtual void SetProgressText(std::string_view text) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void CloseProgress() = 0;
};

}  // namespace zentralog

#endif  // REPORTER_WEB_SEND_PROGRESS_H_
