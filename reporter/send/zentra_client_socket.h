// A small blocking IPv4 client socket (stream or datagram) that keeps a transcript of its
// connection, optionally encrypted with TLS.
#ifndef REPORTER_SEND_ZENTRA_CLIENT_SOCKET_H_
#define REPORTER_SEND_ZENTRA_CLIENT_SOCKET_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zentralog {

class TlsSession;

// Not shared between threads. Every failure raises EZentraSocketError with the transcript
// appended. Destruction closes the socket without raising.
class TZentraClientSocket {
 public:
  // Called after every piece SendString hands over: bytes handed over so far plus 1, and the
  // length of the text.
  using SentNotification = std::function<void(std::size_t position, std::size_t total)>;

  static constexpr std::size_t kSendPiece = 1024;
  // After data has arrived, more is awaited this long before a reply counts as complete.
  static constexpr std::uint32_t kFollowUpMs = 1000;

  // Opens nothing yet: `stream` gives TCP, else UDP.
  TZentraClientSocket(std::string host, std::uint32_t timeoutMs, bool stream, std::uint16_t port);
  virtual ~TZentraClientSocket();
  TZentraClientSocket(const TZentraClientSocket&) = delete;
  TZentraClientSocket& operator=(const TZentraClientSocket&) = delete;

  // Opens and connects; nothing when already connected. The transcript then starts with
  // "Connected to a.b.c.d port n".
  virtual void Connect();
  // Closes; raises when the system refuses to close.
  virtual void Disconnect();

  // The first IPv4 address the system's name resolution gives for `host` (dotted addresses
  // included), in network byte order; 0 when there is none.
  static std::uint32_t ResolveHost(const std::string& host);

  // Bytes handed over, 0 when not connected, -1 when the socket would block.
  long SendBuffer(const void* bytes, std::size_t count);
  // The sum of SendBuffer's results over pieces of kSendPiece bytes.
  long SendString(std::string_view text);
  // With `size` -1: the number of bytes waiting. Else the count received.
  long ReceiveBuffer(void* buffer, long size);

  // What has arrived until a pause of kFollowUpMs (or until isCompleteReply says the reply
  // is whole); also appended to the transcript. Empty when nothing waits.
  std::string ReadAvailable();
  // ReadAvailable, repeated until it returns text or the time-out has passed (then empty).
  std::string WaitForData();
  // WaitForData; raises "Socket timeout." on empty text.
  std::string WaitForReply();

  [[noreturn]] void RaiseSocketError(const std::string& message) const;

  // Upgrades the connected stream to TLS, verifying the server's certificate for the host
  // name against the system's store. Raises when the handshake or the verification fails.
  void StartTls();
  bool isEncrypted() const { return tls_ != nullptr; }

  const std::string& log() const { return log_; }
  void appendLog(std::string_view text) { log_ += text; }
  bool connected() const { return connected_; }
  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }
  std::uint32_t timeoutMs() const { return timeoutMs_; }
  void setSentNotification(SentNotification notification) {
    sentNotification_ = std::move(notification);
  }

 protected:
  // Whether `received` is a whole reply, so that no pause needs to be awaited. A datagram
  // always is; a stream's reply is whole only by the pause unless a subclass knows better.
  virtual bool isCompleteReply(std::string_view received) const;

 private:
  void closeQuietly() noexcept;
  long bytesWaiting();

  int socket_ = -1;
  std::uint32_t address_ = 0;
  std::string host_;
  std::uint16_t port_ = 0;
  bool stream_ = true;
  std::uint32_t timeoutMs_ = 0;
  bool connected_ = false;
  std::string log_;
  SentNotification sentNotification_;
  std::unique_ptr<TlsSession> tls_;
};

}  // namespace zentralog

#endif  // REPORTER_SEND_ZENTRA_CLIENT_SOCKET_H_
