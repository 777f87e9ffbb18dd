// What a bug report is composed from: the exception, the call-stack rows with their threads,
// the modules, processes, processor context, memory dumps and the description of the
// computer. The pipeline fills it from the live process; tests fill it by hand.
#ifndef REPORTER_REPORT_CAPTURED_REPORT_H_
#define REPORTER_REPORT_CAPTURED_REPORT_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/saved_context.h"
#include "reporter/callstack/stack_row.h"
#include "reporter/report/report_formatters.h"
#include "reporter/report/zentra_processes_list.h"

namespace zentralog {

// A row of a memory-leak report: what leaked and how much.
using ReportLeak = TStackRowLeak;

// One row of the call-stack list.
struct ReportStackRow {
  TStackRow location;
  std::optional<ReportLeak> leak;
};

// What the block titles say about a thread.
struct ReportThread {
  std::uint32_t threadId = 0;
  std::optional<std::int32_t> priority;  // absent: not known
  std::string className;                 // the thread object's class, if any
  bool isMain = false;
};

struct ReportModule {
  std::uintptr_t handle = 0;
  std::string fileName;  // full path
  std::string description;
  std::string version;
  std::uint64_t size = 0;
  std::optional<DateTimeParts> modified;
};

// The bytes around the fault: 16 stack slots from the stack position and 256 bytes from the
// exception address, present only when both could be read.
struct ReportMemoryDump {
  std::uintptr_t stackAddress = 0;
  std::vector<std::uint8_t> stack;  // 128 bytes
  std::uintptr_t memoryAddress = 0;
  std::vector<std::uint8_t> memory;  // 256 bytes
};

struct ReportPrivilege {
  std::string name;
  bool enabled = false;
};

// One IPv4 interface.
struct ReportAdapter {
  std::string address;  // dotted; empty when unknown
  std::string mask;
  std::string gateway;
  std::vector<std::string> dnsServers;
  bool dhcp = false;
};

// The computer, its user and its operating system. Facts that could not be read stay empty
// (or absent); none is made up.
struct SystemFacts {
  std::string userId;
  std::string userName;
  std::string userCompany;
  std::vector<ReportPrivilege> privileges;
  std::string computerName;
  std::uint64_t totalMemory = 0;
  std::uint64_t freeMemory = 0;
  std::optional<std::uint64_t> totalDisk;
  std::optional<std::uint64_t> freeDisk;
  std::string decimalSeparator = ".";
  std::optional<std::chrono::milliseconds> systemUpTime;
  std::string processor;
  std::optional<int> displayWidth;
  std::optional<int> displayHeight;
  std::optional<int> displayDepth;
  std::optional<int> displayDpi;
  std::string videoCard;
  std::string printer;
  std::string osType;
  std::string osBuild;
  std::string osUpdate;
  std::string osLanguage;
  std::string osCharset;
  std::optional<std::vector<ReportAdapter>> adapters;  // absent: not available
};

struct CapturedReport {
  // The application.
  DateTimeParts startDate;
  std::string programFile;  // full path of the main module
  std::string programDescription;
  std::string programVersion;
  std::vector<std::string> parameters;
  std::optional<DateTimeParts> compilationDate;
  std::chrono::milliseconds upTime{0};

  // The exception.
  DateTimeParts exceptionDate;
  std::uintptr_t exceptionAddress = 0;
  std::string exceptionModuleFile;  // full path; empty when no module holds the address
  std::string exceptionModuleDescription;
  std::string exceptionModuleVersion;
  std::string exceptionType;
  std::string exceptionMessage;
  std::string errorId;

  // The user and what had the focus.
  std::string userEmail;
  std::string activeFormClass;
  std::string activeFormText;
  std::string activeControlClass;
  std::string activeControlText;
  bool consoleProgram = false;  // the active-control fields are then hidden

  SystemFacts system;

  // The call stack; absent when no list was built.
  std::optional<std::vector<ReportStackRow>> stack;
  std::vector<ReportThread> threads;

  std::vector<ReportModule> modules;          // sorted by handle
  std::vector<TZentraProcessInfo> processes;  // sorted by id
  std::optional<platform::SavedContext> context;
  std::optional<ReportMemoryDump> dump;
  std::string assemblerListing;  // the listing around the exception address
};

}  // namespace zentralog

#endif  // REPORTER_REPORT_CAPTURED_REPORT_H_
