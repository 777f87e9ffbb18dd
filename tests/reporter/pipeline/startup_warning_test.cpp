// The reporter's start-up when the system refuses what it installs: the probe program runs
// under this test as its debugger (so that warnings are written), with a system-call filter
// that refuses handlers for SIGSEGV.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace {

using ::testing::HasSubstr;

// Runs in the forked child: waits to be traced, makes every rt_sigaction for SIGSEGV fail
// with EPERM, then becomes the probe. Only async-signal-safe calls.
[[noreturn]] void becomeFilteredProbe(int output) {
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  raise(SIGSTOP);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigaction, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SIGSEGV, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(126);
  }
  execl(PIPELINE_PROBE, PIPELINE_PROBE, "caught", nullptr);
  _exit(127);
}

TEST(ReporterStartup, FaultMappingThatCannotBeInstalledIsWarnedAndTheProgramRuns) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    becomeFilteredProbe(output[1]);
  }
  close(output[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WSTOPPED), child);
  if (ptrace(PTRACE_SEIZE, child, nullptr, PTRACE_O_EXITKILL) != 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(output[0]);
    GTEST_SKIP() << "this machine does not let a test trace its child";
  }
  kill(child, SIGCONT);
  // Signals the child receives are passed on; stops that are not signals are left.
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    const int signal = (status >> 16) == PTRACE_EVENT_STOP ? 0 : WSTOPSIG(status);
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(output[0]);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  if (WEXITSTATUS(status) == 126) {
    GTEST_SKIP() << "this machine does not let a process filter its system calls";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_THAT(text, HasSubstr("[WARNING] - Code: eeNone"));
  EXPECT_THAT(text, HasSubstr("cannot install the fault mapping"));
  EXPECT_THAT(text, HasSubstr("caught caught by the program\n"));
}

}  // namespace
