/*
 * Starts a peer with fork and execvp and learns its TCP port, either from the first line it prints
 * or by connecting to a known loopback port until that works. The destructor sends SIGTERM and
 * reaps the peer. freeLoopbackPort asks the kernel for an unused port.
 */
#include "tests/support/peer_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zltest {

namespace {

// A successful connect means something listens on the port; the socket is closed at once.
bool acceptsConnection(std::uint16_t port) {
  const int socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected =
      connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(socketFd);
  return connected;
}

}  // namespace

void PeerProcess::start(const std::vector<std::string>& arguments, int outputFd) {
  pid_ = fork();
  if (pid_ == 0) {
    // The dup2 copy has no close-on-exec flag, so the program keeps it as stdout while the
    // O_CLOEXEC originals close at exec.
    dup2(outputFd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Exit code 127 marks a failed exec; _exit skips the parent's atexit handlers and copied stdio
    // buffers.
    _exit(127);
  }
}

PeerProcess::PeerProcess(const std::vector<std::string>& arguments, std::uint16_t knownPort) {
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  start(arguments, devNull);
  close(devNull);
  while (!acceptsConnection(knownPort)) {
    // Reaping an ended peer and setting pid_ to -1 stops the destructor from signalling a pid that
    // may be reused.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      ADD_FAILURE() << "peer " << arguments.front() << " ended before listening";
      return;
    }
    usleep(10000);
  }
  port_ = knownPort;
}

PeerProcess::PeerProcess(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  start(arguments, pipeEnds[1]);
  // With the parent's write end closed, read hits end of file if the peer exits without printing a
  // newline.
  close(pipeEnds[1]);
  std::string line;
  char c = 0;
  // Reading one byte at a time consumes nothing past the first line feed.
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
    line += c;
  close(pipeEnds[0]);
  // Text that does not start with digits gives 0, which counts as no port; for example "8080"
  // gives 8080.
  port_ = static_cast<std::uint16_t>(std::strtoul(line.c_str(), nullptr, 10));
  if (port_ == 0)
    ADD_FAILURE() << "peer " << arguments.front() << " gave no port: " << line;
}

PeerProcess::~PeerProcess() {
  if (pid_ <= 0)
    return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::uint16_t freeLoopbackPort() {
  const int socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  // Binding with sin_port 0 lets the kernel choose a port, and getsockname reads it back; the port
  // is free again once the socket closes.
  if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(socketFd);
  return port;
}

}  // namespace zltest
