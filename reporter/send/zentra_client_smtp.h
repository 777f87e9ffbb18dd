// The SMTP side of the client socket: the greeting, replies checked against accepted codes,
// commands, and the TLS upgrade.
#ifndef REPORTER_SEND_ZENTRA_CLIENT_SMTP_H_
#define REPORTER_SEND_ZENTRA_CLIENT_SMTP_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "reporter/send/zentra_client_socket.h"

namespace zentralog {

// Port 465 speaks TLS from the start.
inline constexpr std::uint16_t kImplicitTlsPort = 465;

class TZentraClientSMTP : public TZentraClientSocket {
 public:
  static constexpr std::uint32_t kTimeoutMs = 30000;

  TZentraClientSMTP(std::string host, std::uint16_t port);

  // Connects (with TLS first on port 465) and reads the greeting; a greeting other than 220
  // raises with the transcript as the whole message.
  void Connect() override;
  // The next reply: true when the leading digits of its first line are one of `accepted`.
  // Raises "Socket timeout." when no reply comes.
  bool CheckReply(std::initializer_list<int> accepted);
  // Sends `text` (CR LF appended unless it ends with it) and checks the reply; false,
  // sending nothing, for an empty text. Raises with the transcript as the whole message
  // when the text was not handed over whole or the reply is not accepted. With `logAs`, the
  // transcript shows that text instead of the command (a password is never shown).
  bool SendCommand(std::string_view text, std::initializer_list<int> accepted,
                   std::string_view logAs = {});
  // The last reply read.
  const std::string& lastReply() const { return lastReply_; }

 protected:
  // A reply is whole once its last line is complete and not followed by more lines of the
  // same reply ("250-" announces more, "250 " ends it).
  bool isCompleteReply(std::string_view received) const override;

 private:
  [[noreturn]] void raiseWithTranscript() const;

  std::string lastReply_;
};

}  // namespace zentralog

#endif  // REPORTER_SEND_ZENTRA_CLIENT_SMTP_H_
