// Composing the full bug report (every section on: 10 threads of 20 located rows, 120
// modules, 250 processes, registers, dump and a 40-line listing) against the floor of
// producing a text of the same lines: appending the finished lines to a string.
// Ratio compose / floor: how much the layout work (widths, alignment, blocks) costs over
// writing the text; the absolute compose time is the figure to quote.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "reporter/config/zentra_module_options.h"
#include "reporter/report/bug_report.h"
#include "reporter/report/system_facts.h"

namespace zentralog {
namespace {

// Builds one report with every section filled. Only the system facts are read from the running
// machine, so the report's size varies slightly from one machine to another.
CapturedReport fullReport() {
  CapturedReport report;
  report.startDate = {2026, 12, 8, 2, 11, 20, 27, 3600};
  report.exceptionDate = {2026, 12, 8, 2, 11, 22, 27, 3600};
  report.programFile = "/opt/app/especificacoes";
  report.programVersion = "1.0.0.0";
  report.exceptionAddress = 0x401A2B;
  report.exceptionType = "EAccessViolation";
  report.exceptionMessage = "Access violation at address 0000000000401A2B";
  report.errorId = "1A2B";
  report.system = readSystemFacts(report.programFile);
  std::vector<ReportStackRow> rows;
  // There are 10 threads with 20 rows each, 200 rows in all. Only row 0 of thread 1 carries the
  // exception flag. Addresses step by 0x40, so row 19 sits at 0x4014C0.
  for (std::uint32_t thread = 1; thread <= 10; ++thread) {
    report.threads.push_back({thread, 0, "QThread", thread == 1});
    for (int row = 0; row < 20; ++row) {
      ReportStackRow entry;
      TStackRow& location = entry.location;
      location.detail = dlLine;
      location.threadId = thread;
      location.runningThread = 1;
      location.exceptionAddress = thread == 1 && row == 0;
      location.address = 0x401000 + static_cast<std::uintptr_t>(row) * 0x40;
      location.unitName = "main_window.cpp";
      location.className = "Form1";
      location.procedureName = "BitBtn1Click";
      location.line = 100 + row;
      location.linesFromProcedureStart = static_cast<std::uint32_t>(row);
      location.ownModule = TStackRowModule{0x400000, "/opt/app/especificacoes"};
      rows.push_back(std::move(entry));
    }
  }
  report.stack = std::move(rows);
  // Modules are spaced 0x100000 apart and named libmodule0 to libmodule119. The benchmark's check
  // looks for the last of these names.
  for (int i = 0; i < 120; ++i) {
    report.modules.push_back({0x7F0000000000ULL + static_cast<std::uintptr_t>(i) * 0x100000,
                              "/usr/lib/x86_64-linux-gnu/libmodule" + std::to_string(i) + ".so.1",
                              "", "1." + std::to_string(i), 123456,
                              DateTimeParts{2026, 1, 2, 5, 3, 4, 5, 0}});
  }
  // There are process IDs 1 to 250, each with 4096 times its ID as its memory figure.
  for (std::uint32_t i = 1; i <= 250; ++i) {
    report.processes.push_back(
        {i, "/usr/sbin/process" + std::to_string(i), "", "", 4096 * i, 32, 3});
  }
  report.context = platform::SavedContext{};
  // The dump holds 128 bytes of 0x41 at 0x7FFC0000. The check's address 0x7FFC0078 is offset 120,
  // so that line holds the final 8 bytes.
  report.dump = ReportMemoryDump{0x7FFC0000, std::vector<std::uint8_t>(128, 0x41), 0x401A2B,
                                 std::vector<std::uint8_t>(256, 0x90)};
  for (int i = 0; i < 40; ++i) {
    report.assemblerListing += "0000000000401A2B  mov rax, qword ptr [rbx+0x10]\r\n";
  }
  return report;
}

void BM_BugReport_Compose(benchmark::State& state) {
  // The report is built once, outside the timed loop, so only composing is measured.
  const CapturedReport report = fullReport();
  const TZentraModuleOptions options("", false);
  std::string text;
  for (auto _ : state) {
    const ComposedReport pieces = composeReportPieces(report, options);
    text = pieces.report();
    benchmark::DoNotOptimize(text);
  }
  // The checks run after the loop, so their searches are not timed.
  const std::size_t size = text.size();
  // Every thread block, the last module and process, and the dump are there.
  if (text.find("Running Thread: ID=10;") == std::string::npos ||
      text.find("libmodule119.so.1") == std::string::npos ||
      text.find("process250") == std::string::npos ||
      text.find("000000007FFC0078: 4141414141414141") == std::string::npos) {
    state.SkipWithError("a section of the report is missing");
  }
  // Bytes processed are the iterations times the composed text's length.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_BugReport_AppendFinishedLines(benchmark::State& state) {
  const TZentraModuleOptions options("", false);
  // The text is composed once, outside the timed loop, and only its finished lines are timed.
  const std::string report = composeReportPieces(fullReport(), options).report();
  std::vector<std::string> lines;
  // Each line is cut at "\r\n" without the separator, so appending "\r\n" after each line rebuilds
  // the text at its original length.
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find("\r\n", start);
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  std::size_t size = 0;
  for (auto _ : state) {
    // A fresh string in each iteration puts the string's growth allocations into the floor, as in
    // composing.
    std::string text;
    for (const std::string& line : lines) {
      text += line;
      text += "\r\n";
    }
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  // Equal sizes show that the split lost no bytes.
  if (size != report.size()) {
    state.SkipWithError("the lines do not make the report again");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_BugReport_Compose);
BENCHMARK(BM_BugReport_AppendFinishedLines);

}  // namespace
}  // namespace zentralog

// Supplies main, which runs both benchmarks registered above.
BENCHMARK_MAIN();
