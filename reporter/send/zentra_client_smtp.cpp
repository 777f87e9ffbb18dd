/*
 * Layers SMTP on the client socket. Connect opens the connection, wraps it in TLS at once on port
 * 465, and requires a 220 greeting. SendCommand sends one line, logs it and checks the answer
 * through CheckReply, which reads it with WaitForReply. isCompleteReply lets ReadAvailable stop as
 * soon as the last line of a multi-line reply is in, instead of waiting for the one-second pause.
 * Every rejected reply throws with the transcript as the message.
 */
#include "reporter/send/zentra_client_smtp.h"

#include <algorithm>
#include <cctype>

#include "reporter/send/zentra_socket_error.h"

namespace zentralog {

TZentraClientSMTP::TZentraClientSMTP(std::string host, std::uint16_t port)
    : TZentraClientSocket(std::move(host), kTimeoutMs, /*stream=*/true, port) {}

// The transcript already holds the server's answer, so it is the whole message.
void TZentraClientSMTP::raiseWithTranscript() const {
  throw EZentraSocketError(log());
}

void TZentraClientSMTP::Connect() {
  TZentraClientSocket::Connect();
  if (port() == kImplicitTlsPort) {
    StartTls();
  }
  if (!CheckReply({220})) {
    raiseWithTranscript();
  }
}

// The code comes from at most 9 leading digits, which keeps it inside an int: "250-size" gives 250
// and "354 go" gives 354. A reply that does not start with a digit yields no code and is refused,
// whatever `accepted` holds.
bool TZentraClientSMTP::CheckReply(std::initializer_list<int> accepted) {
  lastReply_ = WaitForReply();
  std::size_t digits = 0;
  int code = 0;
  while (digits < lastReply_.size() && digits < 9 &&
         std::isdigit(static_cast<unsigned char>(lastReply_[digits])) != 0) {
    code = code * 10 + (lastReply_[digits] - '0');
    ++digits;
  }
  return digits > 0 && std::find(accepted.begin(), accepted.end(), code) != accepted.end();
}

bool TZentraClientSMTP::SendCommand(std::string_view text, std::initializer_list<int> accepted,
                                    std::string_view logAs) {
  if (text.empty()) {
    return false;
  }
  std::string command(text);
  if (!command.ends_with("\r\n")) {
    command += "\r\n";
  }
  const long sent = SendString(command);
  // Any total other than the full length counts as failure, including a total lowered by a -1
  // piece or 0 from a closed socket.
  if (sent != static_cast<long>(command.size())) {
    raiseWithTranscript();
  }
  // The command is logged only after it is sent, so a failed send leaves it out of the transcript.
  if (logAs.empty()) {
    appendLog(command);
  } else {
    appendLog(std::string(logAs) + "\r\n");
  }
  if (!CheckReply(accepted)) {
    raiseWithTranscript();
  }
  return true;
}

// For example, "250-a\r\n250 b\r\n" ends with a line whose fourth character is a space, so it is
// whole, while "250-a\r\n" is not. A last line shorter than four characters counts as whole.
bool TZentraClientSMTP::isCompleteReply(std::string_view received) const {
  if (!received.ends_with("\r\n") && !received.ends_with("\n")) {
    return false;
  }
  // Removes the final "\n" and then an optional "\r", so both line endings leave just the text of
  // the last line.
  std::string_view body = received.substr(0, received.size() - 1);
  if (body.ends_with('\r')) {
    body.remove_suffix(1);
  }
  const std::size_t lineStart =
      body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1;
  const std::string_view line = body.substr(lineStart);
  return line.size() < 4 || line[3] != '-';
}

}  // namespace zentralog
