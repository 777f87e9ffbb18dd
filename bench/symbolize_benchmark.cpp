// Symbolizing 10,000 code addresses of the application with its embedded debug data (the
// module described from its file, then one lookup per address: procedure and line) against
// two peers given the same addresses in one process each, in the same run, both asked for
// the function's name as well as its file and line: addr2line, and llvm-symbolizer, the
// faster of the two.
//
// Ratios and goals:
//   BM_Symbolize_Addr2line / BM_Symbolize_Embedded         >= 10
//   BM_Symbolize_LlvmSymbolizer / BM_Symbolize_Embedded    >= 1
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"

namespace {

constexpr std::size_t kAddresses = 10000;

// A copy of the subject with its debug data written by zlbuild, and the addresses: spread
// evenly over its code.
struct Subject {
  std::filesystem::path folder;
  std::filesystem::path module;
  std::filesystem::path addressFile;
  std::vector<std::uint64_t> addresses;
  bool ready = false;

  Subject() {
    folder =
        std::filesystem::temp_directory_path() / ("zl_symbolize_bench_" + std::to_string(getpid()));
    module = folder / "subject";
    addressFile = folder / "addresses.txt";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(SYMBOLIZE_SUBJECT, module,
                               std::filesystem::copy_options::overwrite_existing);
    if (std::system(("'" ZLBUILD_PATH "' '" + module.string() + "'").c_str()) != 0) {
      return;
    }
    platform::MappedFile file;
    platform::ElfImage image;
    if (!file.open(module.string()) || !image.parse(file.bytes())) {
      return;
    }
    std::uint64_t codeSize = 0;
    for (const auto& [first, end] : image.codeRanges()) {
      codeSize += end - first;
    }
    const std::uint64_t step = std::max<std::uint64_t>(1, codeSize / kAddresses);
    std::ofstream list(addressFile);
    for (const auto& [first, end] : image.codeRanges()) {
      for (std::uint64_t address = first + step / 2; address < end && addresses.size() < kAddresses;
           address += step) {
        addresses.push_back(address);
        list << "0x" << std::hex << address << "\n";
      }
    }
    ready = addresses.size() == kAddresses;
  }
  ~Subject() { std::filesystem::remove_all(folder); }
};

const Subject& subject() {
  static const Subject instance;
  return instance;
}

void BM_Symbolize_Embedded(benchmark::State& state) {
  const Subject& s = subject();
  if (!s.ready) {
    state.SkipWithError("the subject could not be prepared");
    return;
  }
  zentralog::setReportingInternalError();  // describe every frame in full
  std::size_t placed = 0;
  for (auto _ : state) {
    zentralog::TZentraModulesList modules;
    modules.add(zentralog::TZentraModuleInfo::describeFile(s.module.string()));
    placed = 0;
    for (const std::uint64_t address : s.addresses) {
      zentralog::TCodeLocation location;
      zentralog::LocateAddress(modules, address, 0, location, false, true);
      placed += location.detail == zentralog::dlLine ? 1 : 0;
      benchmark::DoNotOptimize(location);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kAddresses));
  if (placed * 10 < kAddresses * 9) {
    state.SkipWithError("fewer than 90 % of the addresses got a line");
  }
}
BENCHMARK(BM_Symbolize_Embedded)->Unit(benchmark::kMillisecond)->UseRealTime();

// How many lines of `command`'s output name a file and a line ("file:12", not "??:0").
std::size_t placedLines(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return 0;
  }
  std::size_t placed = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string_view text(line);
    const std::size_t colon = text.find(':');
    placed += text.rfind("??", 0) != 0 && colon != std::string_view::npos &&
                      colon + 1 < text.size() && text[colon + 1] >= '1' && text[colon + 1] <= '9'
                  ? 1
                  : 0;
  }
  return pclose(pipe) == 0 ? placed : 0;
}

// Runs a peer that reads the addresses from standard input, then checks once that it
// placed at least 90 % of them, so that a peer that fails fast cannot win.
void runPeer(benchmark::State& state, const std::string& peer) {
  const Subject& s = subject();
  if (!s.ready) {
    state.SkipWithError("the subject could not be prepared");
    return;
  }
  const std::string command = peer + " < '" + s.addressFile.string() + "'";
  const std::string quiet = command + " > /dev/null";
  for (auto _ : state) {
    if (std::system(quiet.c_str()) != 0) {
      state.SkipWithError("the peer failed");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kAddresses));
  if (placedLines(command) * 10 < kAddresses * 9) {
    state.SkipWithError("the peer placed fewer than 90 % of the addresses");
  }
}

// The peers run in a child process: only wall time measures them.
void BM_Symbolize_Addr2line(benchmark::State& state) {
  runPeer(state, "addr2line -f -C -e '" + subject().module.string() + "'");
}
BENCHMARK(BM_Symbolize_Addr2line)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame per address, as addr2line without -i gives.
void BM_Symbolize_LlvmSymbolizer(benchmark::State& state) {
  runPeer(state, "llvm-symbolizer --functions=linkage --demangle --no-inlines --obj='" +
                     subject().module.string() + "'");
}
BENCHMARK(BM_Symbolize_LlvmSymbolizer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
