/*
 * Hands a report to the desktop mail client by spawning xdg-email or xdg-open without a shell and
 * waiting for the child through runAndWait. SendByMapi builds xdg-email's options, attachments and
 * positional recipients. SendByMailto packs everything into one address from mailtoAddress and
 * only checks that the program could start.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/process_environment.h"
#include "reporter/config/environment_expansion.h"
#include "reporter/send/delivery_failures.h"
#include "reporter/send/mail_client.h"
#include "reporter/send/mail_texts.h"

namespace zentralog {

namespace {

struct TRunResult {
  bool started = false;
  int error = 0;      // errno of a start that failed
  int exitCode = -1;  // -1 when the process did not exit normally
};

// Runs `arguments` (the program first, looked up in PATH) without a shell and waits for it.
TRunResult runAndWait(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    // The pointers refer into `arguments`, which outlives the spawn; posix_spawnp does not modify
    // the strings, hence the const_cast.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  TRunResult result;
  pid_t pid = -1;
  result.error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(),
                              platform::childEnvironment().data());
  if (result.error != 0) {
    return result;
  }
  result.started = true;
  int status = 0;
  // A wait interrupted by a signal is repeated; any other wait failure returns with started true
  // but exitCode -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return result;
    }
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace

bool SendByMapi(const std::string& recipients, const std::string& subject, const std::string& body,
                const std::vector<TMailFile>& files, const TDeliveryFailures& failures) {
  // Only the subject loses its control characters, since it is a single-line value while the body
  // keeps its line breaks.
  std::vector<std::string> arguments = {
      "xdg-email", "--utf8",
      "--subject", StripControls(expandEnvironmentReferences(subject)),
      "--body",    expandEnvironmentReferences(body)};
  std::size_t attached = 0;
  for (const TMailFile& file : files) {
    std::error_code error;
    // Files past the first kMaxMailClientFiles usable ones, blank paths and anything that is not a
    // regular file are skipped without notice.
    if (attached < kMaxMailClientFiles && !file.path.empty() &&
        std::filesystem::is_regular_file(file.path, error)) {
      arguments.push_back("--attach");
      arguments.push_back(std::filesystem::absolute(file.path, error).string());
      ++attached;
    }
  }
  for (const std::string& address : SplitAddresses(recipients)) {
    arguments.push_back(address);
  }
  const TRunResult run = runAndWait(arguments);
  if (!run.started) {
    failures.warning(eeEmailMAPIError, "Cannot open the MAPI dll.");
    return false;
  }
  // A child killed by a signal leaves exitCode at -1, which also counts as a failure here.
  if (run.exitCode != 0) {
    failures.warning(eeEmailMAPIError, "Cannot send the MAPI message.");
    return false;
  }
  return true;
}

std::string mailtoAddress(const std::string& recipients, const std::string& subject,
                          const std::string& body, const std::string& report) {
  // The recipients go in unencoded. The report is appended after expansion, so environment
  // references inside it stay literal.
  return "mailto:" + recipients + "?Subject=" + MailtoEncode(expandEnvironmentReferences(subject)) +
         "&Body=" + MailtoEncode(expandEnvironmentReferences(body) + "\r\n\r\n\r\n" + report);
}

bool SendByMailto(const std::string& recipients, const std::string& subject,
                  const std::string& body, const std::string& report,
                  const TDeliveryFailures& failures) {
  const TRunResult run = runAndWait({"xdg-open", mailtoAddress(recipients, subject, body, report)});
  if (!run.started) {
    failures.warning(eeEmailShellError, std::strerror(run.error));
    return false;
  }
  return true;
}

}  // namespace zentralog
