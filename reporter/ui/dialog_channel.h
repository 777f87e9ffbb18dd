// One end of the connection between the reporter and its dialog helper: framed messages
// (a 32-bit length, the message type, the payload) over a stream socket.
#ifndef REPORTER_UI_DIALOG_CHANNEL_H_
#define REPORTER_UI_DIALOG_CHANNEL_H_

#include <chrono>
#include <string>

#include "reporter/ui/dialog_messages.h"

namespace zentralog {

struct TDialogFrame {
  TMessageType type = TMessageType::kRequest;
  std::string payload;
};

enum class TReceiveStatus : std::uint8_t { kFrame, kTimeout, kClosed };

class TDialogChannel final {
 public:
  // Takes ownership of the connected socket `fd` (-1: a closed channel).
  explicit TDialogChannel(int fd) : fd_(fd) {}
  ~TDialogChannel();
  TDialogChannel(const TDialogChannel&) = delete;
  TDialogChannel& operator=(const TDialogChannel&) = delete;

  // False when the peer is gone (never raises SIGPIPE). May run while another thread
  // receives; two senders must take turns.
  bool send(TMessageType type, const std::string& payload);

  // Waits up to `timeout` (negative: without limit) for a whole frame. kClosed when the peer
  // closed its end or sent a frame that cannot be one (longer than 64 MiB or empty); the
  // channel stays closed after that.
  TReceiveStatus receive(TDialogFrame& frame, std::chrono::milliseconds timeout);

  int fd() const { return fd_; }

 private:
  bool takeFrame(TDialogFrame& frame);

  int fd_;
  bool closed_ = false;
  std::string pending_;
};

}  // namespace zentralog

#endif  // REPORTER_UI_DIALOG_CHANNEL_H_
