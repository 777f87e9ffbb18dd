/*
 * Runs xdg-email, found through the search path, with the caller's environment and waits for it to
 * end; success means it exited normally with status zero.
 */
#include "reporter/pipeline/support_mail.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace zentralog {

bool mailFileToSupport(const std::string& file, const std::string& subject) {
  const std::string address(kSupportAddress);
  std::vector<const char*> arguments = {"xdg-email",  "--subject",     subject.c_str(),
                                        "--body",     subject.c_str(), "--attach",
                                        file.c_str(), address.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, const_cast<char**>(arguments.data()),
                   environ) != 0) {
    return false;
  }
  int status = 0;
  // A wait cut short by a signal is retried; any other wait failure gives false.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zentralog
