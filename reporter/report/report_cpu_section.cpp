// The assembler title and the processor section of the bug report: registers, and the stack
// and memory around the fault.
#include <algorithm>
#include <cstring>
#include <string>

#include "reporter/config/option_flags.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/log/log_text.h"
#include "reporter/report/report_sections.h"
#include "reporter/support/format_hex.h"

namespace zentralog {

namespace {

// A stack dump column is 16 digits, ": " and 16 digits, 34 characters, plus 3 blanks. Padding the
// stack title to 37 therefore puts the memory title above the memory column.
constexpr std::size_t kStackTitleWidth = 37;
// The dump has 16 lines, each holding one 8-byte stack slot and 16 memory bytes: 128 and 256 bytes
// in all.
constexpr std::size_t kDumpLines = 16;
constexpr std::size_t kStackSlot = 8;
constexpr std::size_t kMemoryLine = 16;

using C = platform::SavedContext;

// A register's printed name and the context field it is read from.
struct Register {
  const char* name;
  std::uint64_t C::*field;
  // Not kept by a raise: a call may change it, so only a full context knows its value.
  bool callerSaved;
};

std::string registerText(const std::optional<platform::SavedContext>& context,
                         const Register& reg) {
  if (!context || (reg.callerSaved && !context->full)) {
    return std::string("????") + std::string(12, ' ');
  }
  return formatHex((*context).*reg.field, 16);
}

// Four lines of up to five registers each. A null name ends a line early, so the last two lines
// hold four registers.
std::string registerLines(const std::optional<platform::SavedContext>& context) {
  // RAX and RDX of a raise hold the thrown object and the return address.
  static constexpr Register kLines[4][5] = {
      {{"RAX", &C::rax, false},
       {"RDI", &C::rdi, true},
       {"R8 ", &C::r8, true},
       {"R12", &C::r12, false},
       {"RBP", &C::rbp, false}},
      {{"RBX", &C::rbx, false},
       {"RSI", &C::rsi, true},
       {"R9 ", &C::r9, true},
       {"R13", &C::r13, false},
       {"RFL", &C::rflags, false}},
      {{"RCX", &C::rcx, true},
       {"RSP", &C::rsp, false},
       {"R10", &C::r10, true},
       {"R14", &C::r14, false},
       {nullptr, nullptr, false}},
      {{"RDX", &C::rdx, false},
       {"RIP", &C::rip, false},
       {"R11", &C::r11, true},
       {"R15", &C::r15, false},
       {nullptr, nullptr, false}},
  };
  std::string text;
  for (const auto& line : kLines) {
    for (std::size_t i = 0; i < 5 && line[i].name != nullptr; ++i) {
      text += i == 0 ? "" : "   ";
      text += std::string(line[i].name) + ": " + registerText(context, line[i]);
    }
    text += "\r\n";
  }
  return text;
}

std::string dumpLines(const ReportMemoryDump& dump) {
  // A dump shorter than 16 lines in either part prints nothing, so the loop below never reads past
  // a buffer.
  if (dump.stack.size() < kDumpLines * kStackSlot ||
      dump.memory.size() < kDumpLines * kMemoryLine) {
    return {};
  }
  std::string text;
  for (std::size_t i = 0; i < kDumpLines; ++i) {
    std::uint64_t slot = 0;
    // memcpy reads the slot in the machine's byte order, whatever its alignment.
    std::memcpy(&slot, dump.stack.data() + i * kStackSlot, sizeof slot);
    text += formatHex(dump.stackAddress + i * kStackSlot, 16) + ": " + formatHex(slot, 16) + "   " +
            formatHex(dump.memoryAddress + i * kMemoryLine, 16) + ": ";
    const std::uint8_t* bytes = dump.memory.data() + i * kMemoryLine;
    for (std::size_t b = 0; b < kMemoryLine; ++b) {
      text += formatHex(bytes[b], 2) + " ";
    }
    text += ' ';
    for (std::size_t b = 0; b < kMemoryLine; ++b) {
      // Only printable ASCII, 32 to 126, shows as itself; every other byte shows as a dot.
      text += bytes[b] < 32 || bytes[b] > 126 ? '.' : static_cast<char>(bytes[b]);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace

std::string composeAssemblerTitle(std::string_view title, std::string_view listing) {
  // The rule is at least one character longer than the title, covering its colon, and as long as
  // the longest listing line.
  std::size_t longest = title.size() + 1;
  for (const std::string_view line : splitLines(listing)) {
    longest = std::max(longest, line.size());
  }
  return std::string(title) + ":\r\n" + std::string(longest, '-');
}

std::string composeCpuSection(const CapturedReport& report, const TZentraModuleOptions& options) {
  if (!hasFlag(options.ReportFlags(), ReportFlag::kCpuAndAssembler)) {
    return sectionTitleOnly(options.Text(141)) + "\r\n\r\n";
  }
  std::string stackTitle = options.Text(142) + ":";
  if (stackTitle.size() < kStackTitleWidth) {
    stackTitle.resize(kStackTitleWidth, ' ');
  }
  // The 83-dash rule spans a memory column: 16 digits, ": ", 16 bytes of "xx ", a blank and 16
  // characters. The dump lines appear only when both a context and a dump exist.
  return options.Text(141) + ":\r\n" + std::string(29, '-') + "\r\n" +
         registerLines(report.context) + "\r\n" + stackTitle + options.Text(143) + ":\r\n" +
         std::string(34, '-') + "   " + std::string(83, '-') + "\r\n" +
         (report.context && report.dump ? dumpLines(*report.dump) : std::string());
}

}  // namespace zentralog
