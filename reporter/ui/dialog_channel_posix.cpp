/*
 * Sends and receives framed messages over the helper socket. send builds a header of a 4-byte
 * length (payload size plus the type byte) and the type, then writes the whole frame, retrying
 * interrupted and partial writes. receive polls and reads into `pending_` until takeFrame can cut
 * one whole frame from its front; bytes of the next frame stay buffered for the following call.
 */
#include "reporter/ui/dialog_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "reporter/ui/dialog_wire.h"

namespace zentralog {

namespace {

// 64 MiB; a larger declared length is taken as a broken stream and closes the channel.
constexpr std::uint32_t kLargestFrame = 64U << 20;

}  // namespace

TDialogChannel::~TDialogChannel() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

bool TDialogChannel::send(TMessageType type, const std::string& payload) {
  TWireWriter header;
  // The length counts the type byte, so an empty payload gives length 1 and a valid frame never
  // has length 0.
  header.putU32(static_cast<std::uint32_t>(payload.size() + 1));
  header.putU8(static_cast<std::uint8_t>(type));
  const std::string frame = header.bytes() + payload;
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < frame.size()) {
    // MSG_NOSIGNAL makes a write to a vanished peer fail with an error instead of raising SIGPIPE.
    const ssize_t count = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(count);
  }
  return fd_ >= 0;
}

bool TDialogChannel::takeFrame(TDialogFrame& frame) {
  if (pending_.size() < 4) {
    return false;
  }
  TWireReader reader(std::string_view(pending_).substr(0, 4));
  const std::uint32_t length = reader.u32();
  if (length == 0 || length > kLargestFrame) {
    closed_ = true;
    return false;
  }
  // Example: length 10 needs 14 buffered bytes: 4 of length, 1 of type and 9 of payload.
  if (pending_.size() - 4 < length) {
    return false;
  }
  frame.type = static_cast<TMessageType>(static_cast<std::uint8_t>(pending_[4]));
  frame.payload = pending_.substr(5, length - 1);
  pending_.erase(0, 4 + std::size_t{length});
  return true;
}

TReceiveStatus TDialogChannel::receive(TDialogFrame& frame, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    if (takeFrame(frame)) {
      return TReceiveStatus::kFrame;
    }
    if (closed_ || fd_ < 0) {
      closed_ = true;
      return TReceiveStatus::kClosed;
    }
    // -1 makes poll wait without limit when the timeout is negative.
    int wait = -1;
    if (timeout.count() >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() < 0) {
        return TReceiveStatus::kTimeout;
      }
      wait = static_cast<int>(left.count());
    }
    pollfd entry{fd_, POLLIN, 0};
    const int ready = poll(&entry, 1, wait);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready == 0) {
      return TReceiveStatus::kTimeout;
    }
    char buffer[65536];
    // A poll error takes the same path as end of stream and closes the channel.
    const ssize_t count = ready < 0 ? -1 : read(fd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      closed_ = true;
      // Loops back so frames already buffered are still handed out before kClosed is returned.
      continue;
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace zentralog
