// SMTP delivery of a 2 MB message to a mail server on 127.0.0.1 (aiosmtpd), against
// Python's smtplib sending the same message bytes to the same server, in one run.
//
// Ratio and goal:
//   BM_Smtp_SendSmtpMessage / BM_Smtp_PythonSmtplib   <= 1.5 (wall-clock time of one whole
//                                                      conversation, connect to the 250
//                                                      after the data)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "reporter/config/zentra_module_options.h"
#include "reporter/send/delivery_failures.h"
#include "reporter/send/mail_progress.h"
#include "reporter/send/mail_texts.h"
#include "reporter/send/send_by_smtp.h"
#include "reporter/send/smtp_message.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A child with a pipe to its standard input and one from its standard output.
struct Child {
  pid_t pid = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;

  // Starts `words[0]`, searched on PATH, with the benchmark's own environment; its input reads
  // from `toChild` and its output writes into `fromChild`. When a pipe cannot be made, `pid` stays
  // -1 and both streams stay null.
  explicit Child(std::vector<std::string> words) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
      return;
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
      // The pointers stay valid through the spawn because `words` is this constructor's own copy.
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's pipe ends so that reading `out` reaches end of file once the
    // child exits.
    close(toChild[0]);
    close(fromChild[1]);
    in = fdopen(toChild[1], "w");
    out = fdopen(fromChild[0], "r");
  }
  // Closing `in` first gives the child end of file on its input before SIGTERM; `waitpid` then
  // reaps it.
  ~Child() {
    if (in != nullptr) {
      std::fclose(in);
    }
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (out != nullptr) {
      std::fclose(out);
    }
  }
  // The next line of its output; empty when it ended.
  std::string readLine() const {
    // `fgets` keeps the newline, and a line longer than 255 characters comes back in pieces.
    char line[256];
    return out != nullptr && std::fgets(line, sizeof line, out) != nullptr ? line : "";
  }
};

struct Fixture {
  // Naming the folder after the process id keeps concurrent runs apart.
  fs::path folder = fs::temp_directory_path() / ("zl_smtp_bench_" + std::to_string(getpid()));
  std::unique_ptr<Child> server;
  std::uint16_t port = 0;
  zentralog::TSmtpDelivery delivery;
  fs::path messageFile;

  Fixture() {
    fs::create_directories(folder / "inbox");
    server = std::make_unique<Child>(std::vector<std::string>{
        "/usr/bin/python3", SMTP_PEER, "plain", (folder / "inbox").string()});
    // The server's first output line is its port. `atoi` of an empty line gives 0, which both
    // benchmarks treat as a server that did not start.
    port = static_cast<std::uint16_t>(std::atoi(server->readLine().c_str()));
    // 1.5 MB of random bytes: about 2 MB of message once in Base64.
    std::mt19937 random(7);
    std::string bytes(1536 * 1024, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random());
    }
    std::ofstream(folder / "BugReport.bin", std::ios::binary) << bytes;
    delivery.smtpFrom = "lab@example.test";
    delivery.server = "127.0.0.1";
    delivery.port = port;
    delivery.subject = "Bug report";
    delivery.body = "The report is attached.";
    delivery.files = {{(folder / "BugReport.bin").string(), "BugReport.bin"}};
    zentralog::TSmtpMessageFields fields;
    fields.date = zentralog::FormatMailDate(std::time(nullptr));
    fields.from = "\"Lab\" <lab@example.test>";
    fields.subject = delivery.subject;
    fields.recipient = "ana@example.test";
    std::string message =
        zentralog::SmtpMessageText(fields, zentralog::BuildMimeBody(delivery.body, delivery.files));
    // smtplib ends the data itself.
    message.resize(message.size() - 3);
    messageFile = folder / "message.eml";
    std::ofstream(messageFile, std::ios::binary) << message;
  }
  // The server is stopped before its inbox is removed.
  ~Fixture() {
    server.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

// Both benchmarks get the one fixture, built on first use, so they use the same server and
// message.
Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_Smtp_SendSmtpMessage(benchmark::State& state) {
  Fixture& f = fixture();
  if (f.port == 0) {
    state.SkipWithError("the mail server did not start");
    return;
  }
  zentralog::TZentraModuleOptions options("", false);
  zentralog::TMailProgress progress(options, nullptr);
  int failures = 0;
  zentralog::TDeliveryFailures sink;
  sink.warning = [&](zentralog::TZentraLogErrorCode, std::string_view) { ++failures; };
  // The copied lambda still holds `failures` by reference, so both kinds of report count.
  sink.sectionFailure = sink.warning;
  bool sent = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Calling `SendSmtpMessage` before `&& sent` keeps every iteration sending after a failure,
    // while one failure keeps `sent` false.
    sent = zentralog::SendSmtpMessage(f.delivery, "127.0.0.1", "ana@example.test", false, progress,
                                      sink) &&
           sent;
    // Only the conversation is timed, in steady-clock wall time; the loop's own bookkeeping stays
    // outside it.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (!sent || failures != 0) {
    state.SkipWithError("a delivery failed");
  }
  // The byte count is the message file's size, the same for both benchmarks.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(f.messageFile)));
}
BENCHMARK(BM_Smtp_SendSmtpMessage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Smtp_PythonSmtplib(benchmark::State& state) {
  Fixture& f = fixture();
  if (f.port == 0) {
    state.SkipWithError("the mail server did not start");
    return;
  }
  // The script is started once, outside the loop, so Python's start-up is not timed.
  const Child reference({"/usr/bin/python3", SMTPLIB_REFERENCE, std::to_string(f.port),
                         f.messageFile.string(), "ana@example.test"});
  for (auto _ : state) {
    // Each "send" line asks for one conversation. The reply line is the seconds it took, or empty
    // when the script has ended.
    std::fputs("send\n", reference.in);
    std::fflush(reference.in);
    const std::string seconds = reference.readLine();
    if (seconds.empty()) {
      state.SkipWithError("smtplib failed");
      return;
    }
    // `stod` reads the leading number and ignores the trailing newline.
    state.SetIterationTime(std::stod(seconds));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(f.messageFile)));
}
BENCHMARK(BM_Smtp_PythonSmtplib)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
