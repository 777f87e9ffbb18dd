// The failure of a socket, a mail server's answer or a mail-exchanger look-up.
#ifndef REPORTER_SEND_ZENTRA_SOCKET_ERROR_H_
#define REPORTER_SEND_ZENTRA_SOCKET_ERROR_H_

#include <stdexcept>
#include <string>

namespace zentralog {

// Its message carries the connection's transcript, so that the user sees what the server
// answered.
class EZentraSocketError : public std::runtime_error {
 public:
  explicit EZentraSocketError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zentralog

#endif  // REPORTER_SEND_ZENTRA_SOCKET_ERROR_H_
