/*
 * Binds a Unix datagram socket at a path for the listener's lifetime and reads datagrams without
 * blocking. The destructor unlinks the path only when bind succeeded.
 */
#include "tests/support/datagram_listener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace zltest {

DatagramListener::DatagramListener(std::string path)
    : path_(std::move(path)), fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path, so a path of exactly that length is
  // refused.
  if (fd_ < 0 || path_.size() >= sizeof address.sun_path) {
    return;
  }
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

DatagramListener::~DatagramListener() {
  if (fd_ >= 0) {
    close(fd_);
  }
  if (bound_) {
    unlink(path_.c_str());
  }
}

std::vector<std::uint8_t> DatagramListener::receive() const {
  std::vector<std::uint8_t> bytes(65536);
  const ssize_t size = recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
  // Any recv error, including nothing waiting, gives an empty vector; a datagram over 65536 bytes
  // is cut short.
  bytes.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return bytes;
}

}  // namespace zltest
