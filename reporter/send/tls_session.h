// A TLS client session over a connected socket, with OpenSSL.
#ifndef REPORTER_SEND_TLS_SESSION_H_
#define REPORTER_SEND_TLS_SESSION_H_

#include <cstddef>
#include <string>

namespace zentralog {

// The handshake runs in the constructor on the blocking socket, verifying the server's
// certificate for `host` (a name, or a dotted address) against the system's store
// (SSL_CERT_FILE and SSL_CERT_DIR are honoured). Afterwards the socket is non-blocking:
// reads never wait. The session does not own the socket. Not shared between threads.
class TlsSession final {
 public:
  // Raises EZentraSocketError with OpenSSL's reason when the handshake or the verification
  // fails (the caller appends its transcript).
  TlsSession(int socket, const std::string& host);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // Writes all of `bytes`, waiting while the socket is full; -1 on failure.
  long write(const void* bytes, std::size_t count);
  // Decrypted bytes ready to read, reading a waiting record first when none are.
  long pending();
  // Up to `size` decrypted bytes; 0 when none are ready, -1 when the connection failed.
  long read(void* buffer, std::size_t size);
  // A close notification to the server; failures are ignored.
  void shutdown() noexcept;
  // The reason of the last failure.
  std::string lastError() const;

 private:
  struct State;
  State* state_;
};

}  // namespace zentralog

#endif  // REPORTER_SEND_TLS_SESSION_H_
