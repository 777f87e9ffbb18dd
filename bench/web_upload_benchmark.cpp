// A 5 MB archive uploaded by HTTP as the report's multipart form to a local receiver,
// against the curl command uploading the same file as a multipart form to the same receiver
// in the same run.
//
// Ratio and goal:
//   BM_UploadByHttp_5MB / BM_CurlCommand_5MB <= 1.2 (wall-clock time per upload)
// The receiver (a Python sink on 127.0.0.1) reads each body whole and answers 200.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "reporter/web/http_upload.h"

namespace {

constexpr std::size_t kArchiveSize = 5 * 1024 * 1024;

// The receiver, started once for the run.
class Sink final {
 public:
  // Starts the receiver as a child whose standard output is a pipe, then blocks until it prints
  // its first line, which is parsed as the port. A failed pipe, fork or exec, or an empty line,
  // leaves port_ at 0, and both benchmarks then skip.
  Sink() {
    int ends[2];
    if (pipe(ends) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ends[1], STDOUT_FILENO);
      close(ends[0]);
      execl("/usr/bin/python3", "python3", WEB_PEER_SCRIPT, "sink", nullptr);
      // Reached only when exec fails; _exit keeps the forked copy from running the parent's static
      // destructors and atexit handlers.
      _exit(127);
    }
    // The parent must drop its copy of the write end, or the loop below would never see end of
    // file if the receiver exits without printing.
    close(ends[1]);
    std::string line;
    char c = 0;
    while (read(ends[0], &c, 1) == 1 && c != '\n')
      line += c;
    close(ends[0]);
    port_ = static_cast<std::uint16_t>(std::strtoul(line.c_str(), nullptr, 10));
  }
  // Runs at program exit; the waitpid reaps the receiver so no zombie is left.
  ~Sink() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// Created by the first benchmark that runs and shared by both, so the two measurements hit the
// same receiver.
Sink& sink() {
  static Sink instance;
  return instance;
}

const std::string& archivePath() {
  // Built once: the fixed seed makes the bytes identical in every run, and the process id in the
  // name keeps concurrent runs apart.
  static const std::string path = [] {
    const std::string name = (std::filesystem::temp_directory_path() /
                              ("zl_web_bench_" + std::to_string(getpid()) + ".zip"))
                                 .string();
    std::mt19937_64 random(17);
    std::string bytes(kArchiveSize, '\0');
    for (char& byte : bytes)
      byte = static_cast<char>(random());
    std::ofstream(name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return name;
  }();
  return path;
}

void BM_UploadByHttp_5MB(benchmark::State& state) {
  if (sink().port() == 0) {
    state.SkipWithError("no receiver");
    return;
  }
  for (auto _ : state) {
    std::string errorText;
    const int result =
        zentralog::UploadByHttp("127.0.0.1", "upload", "", errorText, {}, {"app=bench"},
                                {"BugReport.zip"}, {archivePath()}, false, sink().port(), "", {});
    if (result != 0) {
      state.SkipWithError(("upload failed: " + errorText).c_str());
      return;
    }
  }
  // Counts archive bytes only: 10 iterations report 52,428,800 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArchiveSize));
}
BENCHMARK(BM_UploadByHttp_5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommand_5MB(benchmark::State& state) {
  if (sink().port() == 0) {
    state.SkipWithError("no receiver");
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(sink().port()) + "/upload";
  // The @ prefix makes curl send the file's contents as a file part, not the path text.
  const std::string form = "zl_upload_file_0=@" + archivePath();
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      execlp("curl", "curl", "-s", "-f", "-o", "/dev/null", "-F", "app=bench", "-F", form.c_str(),
             url.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // With -f curl exits non-zero on an HTTP error status, and a failed exec exits 127, so either
    // one ends the benchmark with an error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArchiveSize));
}
BENCHMARK(BM_CurlCommand_5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // If no benchmark ran, this call first writes the archive and then it is removed.
  std::filesystem::remove(archivePath());
  return 0;
}
