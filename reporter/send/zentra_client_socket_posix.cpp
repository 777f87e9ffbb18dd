/*
 * Implements the client socket on POSIX sockets. Connect resolves the host to one IPv4 address,
 * connects with send and receive time-outs, and starts the transcript. StartTls then routes
 * SendBuffer, ReceiveBuffer and bytesWaiting through the TlsSession in tls_. Reading works by
 * polling: WaitForReply calls WaitForData, which repeats ReadAvailable every millisecond until
 * text arrives or timeoutMs_ passes. ReadAvailable keeps reading while more data follows within
 * kFollowUpMs, or until isCompleteReply accepts it. Each failure closes the socket and throws
 * through RaiseSocketError, which appends log_ unless the message already contains it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "reporter/send/tls_session.h"
#include "reporter/send/zentra_client_socket.h"
#include "reporter/send/zentra_socket_error.h"

namespace zentralog {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string systemMessage(int error) {
  return std::strerror(error);
}

void sleepOneMillisecond() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TZentraClientSocket::TZentraClientSocket(std::string host, std::uint32_t timeoutMs, bool stream,
                                         std::uint16_t port)
    : host_(std::move(host)), port_(port), stream_(stream), timeoutMs_(timeoutMs) {}

TZentraClientSocket::~TZentraClientSocket() {
  closeQuietly();
}

// Only the first result is used, and its address is already in network order as sockaddr_in stores
// it. An empty name returns 0 without a look-up.
std::uint32_t TZentraClientSocket::ResolveHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return 0;
  }
  const std::uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

void TZentraClientSocket::Connect() {
  if (connected_) {
    return;
  }
  // SOCK_CLOEXEC keeps the descriptor out of child processes started with exec.
  socket_ = ::socket(AF_INET, (stream_ ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    RaiseSocketError("Invalid socket: \"" + systemMessage(errno) + "\".");
  }
  address_ = ResolveHost(host_);
  // Blocking, but never longer than the time-out for one send or receive.
  const timeval limit{static_cast<time_t>(timeoutMs_ / 1000),
                      static_cast<suseconds_t>((timeoutMs_ % 1000) * 1000)};
  // For 30000 ms the limit is 30 s and 0 µs; for 1500 ms it is 1 s and 500000 µs.
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port_);
  peer.sin_addr.s_addr = address_;
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    // errno is saved first because closeQuietly calls close, which may change it.
    const int error = errno;
    closeQuietly();
    RaiseSocketError("Connection error: \"" + systemMessage(error) + "\"");
  }
  connected_ = true;
  // In network byte order the address bytes already sit in dotted order in memory, so byte 0 is
  // the "a" of a.b.c.d. Assigning log_ here drops any earlier transcript.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address_);
  log_ = "Connected to " + std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
         std::to_string(bytes[2]) + "." + std::to_string(bytes[3]) + " port " +
         std::to_string(port_) + "\r\n";
}

// Unlike closeQuietly, this drops TLS without a close notification and clears the transcript.
// socket_ is reset before raising, so a repeated Disconnect does not close the same number again.
void TZentraClientSocket::Disconnect() {
  tls_.reset();
  if (socket_ >= 0 && ::close(socket_) != 0) {
    socket_ = -1;
    RaiseSocketError("Cannot close the socket: \"" + systemMessage(errno) + "\"");
  }
  socket_ = -1;
  address_ = 0;
  connected_ = false;
  log_.clear();
}

// Leaves log_ untouched so that the RaiseSocketError calls that follow still carry the transcript.
// It is noexcept because the destructor relies on it.
void TZentraClientSocket::closeQuietly() noexcept {
  if (tls_ != nullptr) {
    tls_->shutdown();
    tls_.reset();
  }
  if (socket_ >= 0) {
    ::close(socket_);
  }
  socket_ = -1;
  address_ = 0;
  connected_ = false;
}

// The find test stops the transcript from appearing twice, since SMTP errors pass log() itself as
// the message. An empty log_ is always found, so nothing is appended then.
void TZentraClientSocket::RaiseSocketError(const std::string& message) const {
  std::string text = message;
  if (text.find(log_) == std::string::npos) {
    text += "\r\nSocket log:\r\n" + log_;
  }
  throw EZentraSocketError(text);
}

// The handshake reason is added to the transcript before closing. The raised text is therefore the
// reason, then "Socket log:", then a transcript that ends with that same reason.
void TZentraClientSocket::StartTls() {
  try {
    tls_ = std::make_unique<TlsSession>(socket_, host_);
  } catch (const EZentraSocketError& failure) {
    log_ += std::string(failure.what()) + "\r\n";
    closeQuietly();
    RaiseSocketError(failure.what());
  }
}

// Returns 0 when not connected, which makes SendString's total fall short. Over TLS, write either
// hands over every byte or fails, and failure raises here.
long TZentraClientSocket::SendBuffer(const void* bytes, std::size_t count) {
  if (!connected_) {
    return 0;
  }
  if (tls_ != nullptr) {
    const long sent = tls_->write(bytes, count);
    if (sent < 0) {
      // The transcript is kept for the message: closing clears nothing here.
      const std::string reason = tls_->lastError();
      closeQuietly();
      RaiseSocketError("Error into \"send\": \"" + reason + "\"");
    }
    return sent;
  }
  // MSG_NOSIGNAL turns a broken connection into an EPIPE error rather than a SIGPIPE that would
  // end the process.
  const ssize_t sent = ::send(socket_, bytes, count, MSG_NOSIGNAL);
  if (sent >= 0) {
    return static_cast<long>(sent);
  }
  const int error = errno;
  if (error == EWOULDBLOCK || error == EAGAIN) {
    return -1;
  }
  closeQuietly();
  RaiseSocketError("Error into \"send\": \"" + systemMessage(error) + "\"");
}

// For example, 2500 bytes go as pieces of 1024, 1024 and 452, notifying positions 1025, 2049 and
// 2501 against a total of 2500. A -1 piece lowers the sum rather than stopping the loop.
long TZentraClientSocket::SendString(std::string_view text) {
  long total = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += kSendPiece) {
    const std::size_t piece = std::min(kSendPiece, text.size() - offset);
    total += SendBuffer(text.data() + offset, piece);
    if (sentNotification_) {
      sentNotification_(offset + piece + 1, text.size());
    }
  }
  return total;
}

// FIONREAD counts bytes in the kernel buffer. Under TLS those bytes are still encrypted, so the
// session's decrypted count is used instead. A failing ioctl reports 0.
long TZentraClientSocket::bytesWaiting() {
  if (!connected_) {
    return 0;
  }
  if (tls_ != nullptr) {
    return tls_->pending();
  }
  int waiting = 0;
  if (ioctl(socket_, FIONREAD, &waiting) != 0) {
    return 0;
  }
  if (waiting == 0 && stream_) {
    // Readable with nothing to read: the server closed the connection, and no reply will
    // ever come.
    pollfd check{socket_, POLLIN, 0};
    char probe = 0;
    // The zero-timeout poll and the non-blocking peek never wait. A readable socket whose peek
    // returns 0 bytes has reached the end of the stream.
    if (poll(&check, 1, 0) == 1 && ::recv(socket_, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
      closeQuietly();
      RaiseSocketError("Error into \"recv\": \"Connection closed by the server\"");
    }
  }
  return waiting;
}

// A size of -1 only asks how much is waiting, which ReadAvailable does before each read. A recv
// that would block returns 0, like "nothing yet".
long TZentraClientSocket::ReceiveBuffer(void* buffer, long size) {
  if (size == -1) {
    return bytesWaiting();
  }
  if (!connected_ || size <= 0) {
    return 0;
  }
  if (tls_ != nullptr) {
    const long received = tls_->read(buffer, static_cast<std::size_t>(size));
    if (received < 0) {
      const std::string reason = tls_->lastError();
      closeQuietly();
      RaiseSocketError("Error into \"recv\": \"" + reason + "\"");
    }
    return received;
  }
  const ssize_t received = ::recv(socket_, buffer, static_cast<std::size_t>(size), 0);
  if (received >= 0) {
    return static_cast<long>(received);
  }
  const int error = errno;
  if (error == EWOULDBLOCK || error == EAGAIN) {
    return 0;
  }
  closeQuietly();
  RaiseSocketError("Error into \"recv\": \"" + systemMessage(error) + "\"");
}

// A datagram arrives whole, so any non-empty one ends the read. A stream relies on the pause or on
// a subclass override.
bool TZentraClientSocket::isCompleteReply(std::string_view received) const {
  return !stream_ && !received.empty();
}

// Each round reads exactly what was reported waiting, then checks for more every 1 ms for up to
// kFollowUpMs. Pieces separated by gaps shorter than a second are joined. Unless isCompleteReply
// stops it first, the last round always costs the full second.
std::string TZentraClientSocket::ReadAvailable() {
  std::string result;
  for (long waiting = ReceiveBuffer(nullptr, -1); waiting > 0;) {
    std::string piece(static_cast<std::size_t>(waiting), '\0');
    const long received = ReceiveBuffer(piece.data(), waiting);
    // A negative count is clamped to 0 so that resize gets a valid size.
    piece.resize(static_cast<std::size_t>(std::max(received, 0L)));
    result += piece;
    log_ += piece;
    if (isCompleteReply(result)) {
      break;
    }
    const auto start = SteadyClock::now();
    while ((waiting = ReceiveBuffer(nullptr, -1)) == 0 &&
           SteadyClock::now() - start < std::chrono::milliseconds(kFollowUpMs)) {
      sleepOneMillisecond();
    }
  }
  return result;
}

// The time is measured from the first attempt, so a call with nothing arriving lasts about
// timeoutMs_. A ReadAvailable that has started can run past that limit.
std::string TZentraClientSocket::WaitForData() {
  const auto start = SteadyClock::now();
  while (true) {
    std::string text = ReadAvailable();
    if (!text.empty() || SteadyClock::now() - start >= std::chrono::milliseconds(timeoutMs_)) {
      return text;
    }
    sleepOneMillisecond();
  }
}

std::string TZentraClientSocket::WaitForReply() {
  std::string text = WaitForData();
  if (text.empty()) {
    RaiseSocketError("Socket timeout.");
  }
  return text;
}

}  // namespace zentralog
