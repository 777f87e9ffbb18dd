/*
 * Builds every page's data from one hand-made captured report with two modules, two threads, six
 * call-stack rows, module and process lists, a saved context, a memory dump and an assembler
 * listing. The report goes first through composeReportPieces and then, with those pieces, through
 * buildReportPagesData, both under the same options. Those options turn on the
 * modules-and-processes and CPU-and-assembler reports and procedure rows in the call stack.
 */
#include "tests/reporter/pages/sample_pages.h"

#include <memory>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/pages/report_pages_builder.h"

namespace zltest {

using namespace zentralog;

namespace {

// A line of 0 gives a procedure-level row with empty unit and class; any other line gives a
// line-level row in TForm1 of tform1.cpp, 4 lines past its procedure's start. The row keeps the
// module's address, not a copy.
ReportStackRow stackRow(TZentraModuleInfo& module, std::uint32_t thread, std::uintptr_t address,
                        std::uint8_t running, std::uint8_t atException, const char* procedure,
                        int line) {
  ReportStackRow entry;
  TStackRow& row = entry.location;
  row.module = &module;
  row.threadId = thread;
  row.address = address;
  row.detail = line == 0 ? dlProcedure : dlLine;
  row.runningThread = running;
  row.exceptionAddress = atException;
  row.unitName = line == 0 ? "" : "tform1.cpp";
  row.className = line == 0 ? "" : "TForm1";
  row.procedureName = procedure;
  row.line = line;
  row.linesFromProcedureStart = line == 0 ? 0 : 4;
  return entry;
}

}  // namespace

ReportPagesData samplePagesData() {
  // Each row's address lies between its module's first two arguments: 0x401A2B to 0x403900 in the
  // program's range, 0x7F1234 in the library's.
  TZentraModuleInfo program(0x400000, 0x500000, "/opt/app/especificacoes", mtProgram,
                            TZentraModuleInfo::CodeAccess::kFileImage,
                            TZentraModuleInfo::DebugData::kSkip);
  TZentraModuleInfo library(0x7F0000, 0x7F8000, "/usr/lib/libQt6Widgets.so.6", mtLibrary,
                            TZentraModuleInfo::CodeAccess::kFileImage,
                            TZentraModuleInfo::DebugData::kSkip);
  CapturedReport report;
  report.startDate = {2026, 12, 8, 2, 11, 20, 27, 3600};
  report.exceptionDate = {2026, 12, 8, 2, 11, 22, 5, 3600};
  report.programFile = "/opt/app/especificacoes";
  report.programDescription = "Especificações";
  report.programVersion = "1.0.0.0";
  report.parameters = {"TA-101"};
  report.exceptionAddress = 0x401A2B;
  report.exceptionModuleFile = "/opt/app/especificacoes";
  report.exceptionType = "EAccessViolation";
  report.exceptionMessage = "Access violation at address 0000000000401A2B";
  report.errorId = "1A2B";
  report.system.userId = "lab";
  report.system.computerName = "bancada-3";
  report.system.osCharset = "UTF-8";
  report.system.privileges = {{"CAP_CHOWN", false}, {"CAP_KILL", true}};
  report.threads = {{100, 0, "", true}, {200, 0, "TWorker", false}};
  // Thread 100's three rows make the first group; of thread 200's rows, the two marked running
  // make the second and the last, not running, the nested one, so the list shape is HRRRSHRRHR.
  report.stack = std::vector<ReportStackRow>{
      stackRow(program, 100, 0x401A2B, 1, 1, "BitBtn1Click", 128),
      stackRow(library, 100, 0x7F1234, 1, 0, "QAbstractButton::click", 0),
      stackRow(program, 100, 0x402000, 1, 0, "main", 31),
      stackRow(program, 200, 0x403800, 1, 0, "TWorker::run", 12),
      stackRow(program, 200, 0x403900, 1, 0, "TWorker::poll", 40),
      stackRow(program, 200, 0x403100, 0, 0, "StartWorker", 77),
  };
  report.modules = {{0x400000, "/opt/app/especificacoes", "Especificações", "1.0.0.0", 812345,
                     DateTimeParts{2026, 12, 1, 2, 9, 0, 0, 0}},
                    {0x7F0000, "/usr/lib/libQt6Widgets.so.6", "", "6.4.2", 6812345, std::nullopt},
                    {0x7F9000, "/opt/app/PLUGIN.BPL", "", "", 1024, std::nullopt}};
  // Memory sizes in bytes: 12 << 20 is 12582912 and 96 << 20 is 100663296.
  report.processes = {
      {1, "/sbin/init", "", "", 12 << 20, 0x20, 1},
      {4242, "/opt/app/especificacoes", "Especificações", "1.0.0.0", 96 << 20, 0x20, 3}};
  platform::SavedContext context;
  context.rax = 0x1122334455667788;
  // rip and the dump's memory address both equal the report's exception address.
  context.rip = 0x401A2B;
  context.rsp = 0x7FFC0000;
  context.full = true;
  report.context = context;
  ReportMemoryDump dump;
  dump.stackAddress = 0x7FFC0000;
  dump.memoryAddress = 0x401A2B;
  for (int i = 0; i < 128; ++i) {
    // i * 7 is cut to 8 bits, so i = 37 stores 3 (259 - 256).
    dump.stack.push_back(static_cast<std::uint8_t>(i * 7));
  }
  for (int i = 0; i < 256; ++i) {
    dump.memory.push_back(static_cast<std::uint8_t>(i));
  }
  report.dump = dump;
  // The line at 0x401A2B matches exceptionAddress; the last line has no CRLF.
  report.assemblerListing =
      "; tform1.cpp.TForm1.BitBtn1Click (Line=128 - Offset=4)\r\n"
      "; ----------------------------------------------------\r\n"
      "0000000000401A24  push    rbp\r\n"
      "0000000000401A25  mov     rbp, rsp\r\n"
      "0000000000401A28  xor     eax, eax\r\n"
      "0000000000401A2B  mov     dword ptr [rax], $00000001  ; <-- EXCEPTION\r\n"
      "0000000000401A31  pop     rbp\r\n"
      "0000000000401A32  ret";

  TZentraModuleOptions options("", false);
  options.SetReportFlags(
      flagSet<std::uint8_t>(ReportFlag::kModulesAndProcesses, ReportFlag::kCpuAndAssembler));
  options.SetStackFlags(flagSet<std::uint8_t>(StackFlag::kShowProcedureRows));
  return buildReportPagesData(composeReportPieces(report, options), report, options);
}

}  // namespace zltest
