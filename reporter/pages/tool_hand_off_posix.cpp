// Sending the hand-off record to the tools' datagram sockets.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "reporter/pages/tool_hand_off.h"
#include "reporter/support/eintr_retry_posix.h"

namespace zentralog {

std::string toolRuntimeFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  return folder == nullptr ? std::string() : std::string(folder);
}

int handOffToTools(const SourceLocation& location, const std::string& folder) {
  if (location.line == 0 || folder.empty()) {
    return 0;
  }
  // One unbound datagram socket sends to all four addresses. The close-on-exec flag keeps it out
  // of programs started later.
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return 0;
  }
  const std::array<std::uint8_t, kToolRecordSize> record = toolHandOffRecord(location);
  int delivered = 0;
  for (int n = 0; n < kToolSocketCount; ++n) {
    const std::string path = folder + "/ZentraLog" + std::to_string(n);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that would not fit into sun_path together with its terminating zero is skipped, not
    // cut.
    if (path.size() >= sizeof address.sun_path) {
      continue;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket nobody listens on, or one whose tool is busy, is skipped.
    const ssize_t sent = retryOnInterrupt([&] {
      // MSG_DONTWAIT makes a full receive queue fail instead of blocking, and MSG_NOSIGNAL keeps a
      // failed send from raising SIGPIPE.
      return sendto(fd, record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&address), sizeof address);
    });
    // Only a whole record counts as delivered. A failed send (-1) or a short one does not.
    if (sent == static_cast<ssize_t>(record.size())) {
      ++delivered;
    }
  }
  close(fd);
  return delivered;
}

}  // namespace zentralog
