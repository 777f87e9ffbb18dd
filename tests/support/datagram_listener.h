// A Unix datagram socket bound at a path, as a listening peer of a test.
#ifndef TESTS_SUPPORT_DATAGRAM_LISTENER_H_
#define TESTS_SUPPORT_DATAGRAM_LISTENER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zltest {

class DatagramListener final {
 public:
  // Binds a new socket at `path`; bound() tells whether that worked.
  explicit DatagramListener(std::string path);
  // Closes the socket and removes its path.
  ~DatagramListener();
  DatagramListener(const DatagramListener&) = delete;
  DatagramListener& operator=(const DatagramListener&) = delete;

  bool bound() const { return bound_; }
  // The next datagram waiting, or an empty one when none is (it does not wait).
  std::vector<std::uint8_t> receive() const;

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace zltest

#endif  // TESTS_SUPPORT_DATAGRAM_LISTENER_H_
