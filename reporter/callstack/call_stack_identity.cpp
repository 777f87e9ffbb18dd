#include "reporter/callstack/call_stack_identity.h"

#include <string_view>

#include "reporter/support/format_hex.h"

namespace zentralog {

std::uint16_t crc16Xmodem(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

namespace {

// The reporter's own code: its rows are the capture's, the same for every error, or return
// addresses that its calls (the memory wrapper's among them) left behind in the frames.
bool isReporterRow(const TStackRow& row) {
  constexpr std::string_view kNamespace = "zentralog";
  const std::string_view name = row.className;
  return name.starts_with(kNamespace) &&
         (name.size() == kNamespace.size() || name.substr(kNamespace.size()).starts_with("::"));
}

}  // namespace

std::string callStackIdentity(std::string_view className, const TZentraStackList& stack) {
  std::string text(className);
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const TStackRow& row = stack[i];
    if (row.detail == dlLine && row.threadId == stack[0].threadId && !isReporterRow(row)) {
      text += row.unitName + row.className + row.procedureName +
              std::to_string(row.linesFromProcedureStart);
    }
  }
  return formatHex(crc16Xmodem(text), 4);
}

}  // namespace zentralog
