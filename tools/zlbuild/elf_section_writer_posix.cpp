/*
 * Builds one objcopy command in which each new section's bytes are first written to a temporary
 * file beside the output, then removed from, added to and flagged in the copy by name. Once every
 * section is written, the input and output paths are added and the command runs to completion. The
 * temporary files belong to a ScopedTemporaryFiles, so they are removed on every return path, and
 * only after objcopy has finished with them.
 */
#include "tools/zlbuild/elf_section_writer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reporter/support/eintr_retry_posix.h"
#include "reporter/support/whole_file.h"

extern char** environ;

namespace zlbuild {

namespace {

// Removes the temporary section files however the write ends.
class ScopedTemporaryFiles final {
 public:
  ScopedTemporaryFiles() = default;
  ScopedTemporaryFiles(const ScopedTemporaryFiles&) = delete;
  ScopedTemporaryFiles& operator=(const ScopedTemporaryFiles&) = delete;
  // Removal results are ignored; a path whose write failed is still in the list, so a partly
  // written file is removed too.
  ~ScopedTemporaryFiles() {
    for (const std::string& path : paths_) {
      std::remove(path.c_str());
    }
  }
  void add(std::string path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<std::string> paths_;
};

// Runs the program with `arguments` and waits; the exit status, or -1 when it cannot run.
int run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp searches PATH for argv[0] when it holds no slash, which is how a bare "objcopy"
  // is found; the child gets this process's environment.
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  int status = 0;
  if (zentralog::retryOnInterrupt([&] { return waitpid(child, &status, 0); }) < 0) {
    return -1;
  }
  // A child ended by a signal counts as -1, the same as a program that could not be run.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool copyWithElfSections(const std::string& input, const std::string& output,
                         const std::vector<NewSection>& sections, std::string& error) {
  const char* objcopy = std::getenv("OBJCOPY");
  std::vector<std::string> arguments{objcopy != nullptr && objcopy[0] != '\0' ? objcopy
                                                                              : "objcopy"};
  ScopedTemporaryFiles temporaries;
  const std::string prefix = output + ".section-";
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string path = prefix + std::to_string(i);
    // Registered before the write so that a file left half-written is also removed.
    temporaries.add(path);
    if (!zentralog::writeWholeFile(path, sections[i].bytes)) {
      error = "cannot write " + path;
      return false;
    }
    const std::string& name = sections[i].name;
    // Removing first makes the add replace a section of that name already in the file.
    arguments.push_back("--remove-section=" + name);
    arguments.push_back("--add-section=" + name + "=" + path);
    // Only contents and readonly are set, without alloc or load, so the section takes no memory
    // when the file is loaded.
    arguments.push_back("--set-section-flags=" + name + "=contents,readonly");
  }
  arguments.push_back(input);
  arguments.push_back(output);
  const int status = run(arguments);
  if (status != 0) {
    // For example "objcopy failed on lib.so", or "objcopy could not be run on lib.so" when
    // spawning or waiting failed.
    error = arguments[0] + (status < 0 ? " could not be run" : " failed") + " on " + input;
    return false;
  }
  return true;
}

}  // namespace zlbuild
