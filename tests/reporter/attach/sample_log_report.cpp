/*
 * Builds one fixed bug report text for the attachment tests. It fills a CapturedReport with a
 * program, an exception, four thread stack rows and one leak row, two threads, a module, a
 * process, a register context, stack and memory bytes and an assembler listing, then composes it
 * with composeReportPieces under default options. The switches can clear the modules-and-processes
 * report flag, or replace the first row's unit name with "?p" followed by the base64 of its
 * enciphered bytes.
 */
#include "tests/reporter/attach/sample_log_report.h"

#include <memory>
#include <vector>

#include "reporter/config/cipher.h"
#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/report/bug_report.h"
#include "reporter/support/base64.h"

namespace zentralog {
namespace {

// Every row gets line detail and 3 lines from the procedure start, which the XML shows as Offset
// 3.
TCodeLocation row(std::uint32_t thread, std::uintptr_t address, std::uint8_t running,
                  std::uint8_t atException, const char* unit, const char* procedure, int line) {
  TCodeLocation location;
  location.threadId = thread;
  location.address = address;
  location.detail = dlLine;
  location.runningThread = running;
  location.exceptionAddress = atException;
  location.unitName = unit;
  location.procedureName = procedure;
  location.line = line;
  location.linesFromProcedureStart = 3;
  return location;
}

}  // namespace

std::string sampleLogReport(const SampleReportSwitches& switches) {
  TZentraModuleOptions options("", false);
  if (!switches.modulesAndProcesses) {
    // Clears only the kModulesAndProcesses bit and keeps the other report flags.
    options.SetReportFlags(options.ReportFlags() &
                           ~(1U << static_cast<unsigned>(ReportFlag::kModulesAndProcesses)));
  }
  CapturedReport report;
  report.startDate = {2026, 12, 8, 2, 11, 20, 27, 3600};
  report.programFile = "/opt/app/especificacoes";
  report.programDescription = "Especificações";
  report.programVersion = "1.0.0.0";
  report.exceptionDate = {2026, 12, 8, 2, 11, 22, 27, 3600};
  report.exceptionAddress = 0x401A2B;
  report.exceptionModuleFile = "/opt/app/especificacoes";
  report.exceptionType = "EAccessViolation";
  report.exceptionMessage = "Access violation: at address\r\n0000000000401A2B";
  report.errorId = "1A2B";
  report.system.userId = "lab";
  report.system.computerName = "bench-01";

  // Being static, the module is created once and outlives every returned report. This matters
  // because the rows keep only its raw pointer.
  static const auto module = std::make_unique<TZentraModuleInfo>(
      0x400000, 0x500000, "/opt/app/especificacoes", mtProgram,
      TZentraModuleInfo::CodeAccess::kFileImage, TZentraModuleInfo::DebugData::kSkip);
  std::string unit = "main.cpp";
  if (!switches.encipheredUnitPassword.empty()) {
    std::string name = "Unit1";
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    // Only the first row's unit is enciphered, which is why the XML tests look at the first
    // exception-thread line.
    encipherBytes(cipherKeyFromPassword(switches.encipheredUnitPassword), bytes);
    unit = "?p" + EncodeBase64(bytes);
  }
  const TCodeLocation rows[] = {
      row(100, 0x401A2B, 1, 1, unit.c_str(), "TForm1.Fail", 12),
      row(100, 0x401100, 1, 0, "main.cpp", "@Run", 40),
      row(200, 0x402000, 1, 0, "worker.cpp", "Work", 7),
      row(200, 0x402100, 0, 0, "worker.cpp", "Spawn", 3),
  };
  std::vector<ReportStackRow> stack;
  for (const TCodeLocation& location : rows) {
    ReportStackRow entry;
    // Copies only the TCodeLocation part of the row's location, then sets the module on top.
    static_cast<TCodeLocation&>(entry.location) = location;
    entry.location.module = module.get();
    stack.push_back(std::move(entry));
  }
  ReportStackRow leak;
  static_cast<TCodeLocation&>(leak.location) = row(300, 0x403000, 1, 1, "data.cpp", "Alloc", 9);
  leak.location.module = module.get();
  // The leak's type name, 48 and 2 appear in the XML as the thread title's ID, Priority and Class.
  leak.leak = ReportLeak{"TDataRecord", 48, 2};
  stack.push_back(std::move(leak));
  report.stack = std::move(stack);
  report.threads = {{100, 0, "", true}, {200, std::nullopt, "TWorker", false}};
  report.modules = {{0x400000, "/opt/app/especificacoes", "Especificações", "1.0.0.0", 1048576,
                     DateTimeParts{2026, 1, 2, 5, 3, 4, 5, 0}}};
  report.processes = {{1, "/sbin/init", "", "", 12288, 32, 1}};
  platform::SavedContext context;
  context.rax = 0x1122334455667788;
  context.rflags = 0x246;
  context.rip = 0x401A2B;
  context.rsp = 0x7FFC0000;
  report.context = context;  // a raise's context: the caller-saved registers are unknown
  ReportMemoryDump dump;
  dump.stackAddress = 0x7FFC0000;
  dump.memoryAddress = 0x401A2B;
  // Counting bytes 0..127 and 0..255 make each dump line's expected values easy to work out.
  for (int i = 0; i < 128; ++i) {
    dump.stack.push_back(static_cast<std::uint8_t>(i));
  }
  for (int i = 0; i < 256; ++i) {
    dump.memory.push_back(static_cast<std::uint8_t>(i));
  }
  report.dump = dump;
  report.assemblerListing =
      "; main.cpp\r\n0000000000401A2B  mov eax, [rbx] ; <-- EXCEPTION\r\n"
      "0000000000401A2E  ret";
  return composeReportPieces(report, options).report();
}

}  // namespace zentralog
