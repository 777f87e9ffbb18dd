// Throughput of the x86 decoder over the code section of the C library, against objdump
// disassembling the same section in the same run.
//
// Ratios and goals:
//   BM_X86Decoder_Text / BM_Objdump_Text      >= 3 (bytes per second; the listing decodes
//                                                about 140 bytes, so this is headroom)
//   BM_X86Decoder_Length / BM_X86Decoder_Text reported (the length-only path, which builds no
//                                             text, as the listing's start search uses it)
// Wall-clock time throughout: objdump's work happens in a child process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "reporter/x86/x86_decoder.h"

namespace {

constexpr const char* kSubject = "/lib/x86_64-linux-gnu/libc.so.6";

struct CodeSection {
  platform::MappedFile file;
  platform::ElfImage image;
  std::span<const std::uint8_t> bytes;
  std::uint64_t address = 0;
};

const CodeSection* codeSection() {
  static CodeSection* section = [] {
    auto* loaded = new CodeSection();
    if (!loaded->file.open(kSubject) || !loaded->image.parse(loaded->file.bytes())) {
      return loaded;
    }
    if (const auto text = loaded->image.section(".text")) {
      loaded->bytes = text->bytes;
      loaded->address = text->address;
    }
    return loaded;
  }();
  return section->bytes.empty() ? nullptr : section;
}

void BM_X86Decoder_Text(benchmark::State& state) {
  const CodeSection* section = codeSection();
  if (section == nullptr) {
    state.SkipWithError("no code section to decode");
    return;
  }
  zentralog::TDisAsm decoder(zentralog::X86Mode::k64);
  std::size_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < section->bytes.size();) {
      const zentralog::TDisassembledInstruction result =
          decoder.DisassembleOne(section->address + offset, section->bytes.subspan(offset));
      benchmark::DoNotOptimize(result.text.data());
      offset += result.length;
      ++instructions;
    }
  }
  if (instructions == 0) {
    state.SkipWithError("nothing decoded");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * section->bytes.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}
BENCHMARK(BM_X86Decoder_Text)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_X86Decoder_Length(benchmark::State& state) {
  const CodeSection* section = codeSection();
  if (section == nullptr) {
    state.SkipWithError("no code section to decode");
    return;
  }
  std::size_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < section->bytes.size();) {
      offset += zentralog::InstructionLength(section->bytes.subspan(offset));
      ++instructions;
    }
  }
  // The same boundaries as the full decode, so that a wrong fast path cannot win.
  zentralog::TDisAsm decoder(zentralog::X86Mode::k64);
  std::size_t decoded = 0;
  for (std::size_t offset = 0; offset < section->bytes.size(); ++decoded) {
    offset +=
        decoder.DisassembleOne(section->address + offset, section->bytes.subspan(offset)).length;
  }
  if (instructions == 0 || instructions != decoded * state.iterations()) {
    state.SkipWithError("the lengths differ from the full decode");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * section->bytes.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}
BENCHMARK(BM_X86Decoder_Length)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Objdump_Text(benchmark::State& state) {
  const CodeSection* section = codeSection();
  if (section == nullptr) {
    state.SkipWithError("no code section to decode");
    return;
  }
  const std::string command =
      std::string("objdump -d -M intel -j .text ") + kSubject + " 2>/dev/null";
  std::size_t lines = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("objdump does not run");
      return;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      ++lines;
    }
    pclose(pipe);
  }
  if (lines == 0) {
    state.SkipWithError("objdump printed nothing");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * section->bytes.size()));
}
BENCHMARK(BM_Objdump_Text)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
