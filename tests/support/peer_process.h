// A test peer running in the background on 127.0.0.1: started without a shell, it prints
// its port on the first line of its output; ended by its process id when the object goes.
#ifndef TESTS_SUPPORT_PEER_PROCESS_H_
#define TESTS_SUPPORT_PEER_PROCESS_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zltest {

class PeerProcess final {
 public:
  // Starts `arguments` (the program first, looked up in PATH) and waits for its port line.
  // A peer that ends or prints no port adds a test failure and has port 0.
  explicit PeerProcess(const std::vector<std::string>& arguments);
  // Starts a peer told to listen on `knownPort` and waits until that port takes a
  // connection (or the peer ends, which adds a test failure).
  PeerProcess(const std::vector<std::string>& arguments, std::uint16_t knownPort);
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  // The child's standard output goes to `outputFd`.
  void start(const std::vector<std::string>& arguments, int outputFd);

  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// A free TCP port of 127.0.0.1 at the time of the call.
std::uint16_t freeLoopbackPort();

}  // namespace zltest

#endif  // TESTS_SUPPORT_PEER_PROCESS_H_
