#include "reporter/x86/assembler_listing.h"

#include <span>
#include <vector>

#include "platform/readable_memory.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/support/format_hex.h"
#include "reporter/x86/listing_handlers.h"

namespace zentralog {

namespace {

// How far the window reaches before and after the faulting address.
constexpr std::uintptr_t kWindowReach = 70;
constexpr std::size_t kMaxInstructionsAround = 10;
// Room for the last instruction of the window.
constexpr std::uintptr_t kMaxInstructionLength = 15;

bool readable(std::uintptr_t address, std::size_t n) {
  return platform::IsReadable(reinterpret_cast<const void*>(address), n);
}

// The readable bytes around the fault that the listing may decode.
struct CodeWindow {
  std::uintptr_t base = 0;  // address of bytes[0]
  std::uintptr_t end = 0;   // last address an instruction line may start at
  std::vector<std::uint8_t> bytes;

  std::span<const std::uint8_t> at(std::uintptr_t address) const {
    return std::span<const std::uint8_t>(bytes).subspan(address - base);
  }
};

// The first readable address from fault - 70 on (everything from there to the fault being
// readable), and the end lowered from fault + 70 to a readable byte.
CodeWindow readWindow(std::uintptr_t fault) {
  CodeWindow window;
  window.base = fault >= kWindowReach ? fault - kWindowReach : 0;
  while (window.base < fault && !readable(window.base, fault + 4 - window.base)) {
    ++window.base;
  }
  std::uintptr_t limit = fault + kWindowReach + kMaxInstructionLength;
  while (limit > fault + 4 && !readable(fault, limit - fault)) {
    --limit;
  }
  window.end = std::min(fault + kWindowReach, limit - 1);
  window.bytes.resize(limit - window.base);
  if (!platform::readMemory(reinterpret_cast<const void*>(window.base), window.bytes.data(),
                            window.bytes.size())) {
    window.bytes.clear();
  }
  return window;
}

// The first start whose instruction walk lands exactly on the fault, moved on so that at
// most 10 instructions precede the fault.
std::uintptr_t findStart(const CodeWindow& window, std::uintptr_t fault, X86Mode mode) {
  for (std::uintptr_t start = window.base; start < fault; ++start) {
    std::vector<std::uintptr_t> walk;
    std::uintptr_t position = start;
    while (position < fault) {
      walk.push_back(position);
      position += InstructionLength(window.at(position), mode);
    }
    if (position == fault) {
      return walk.size() > kMaxInstructionsAround ? walk[walk.size() - kMaxInstructionsAround]
                                                  : start;
    }
  }
  return fault;
}

bool isReturnOrFrameEnd(std::uint8_t opcode) {
  return opcode >= 0xC2 && opcode <= 0xCB;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Pads the code part of every line whose comment starts inside the code column, so that
// the comments line up two blanks after the longest code part.
void alignComments(std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) {
    longest = std::max(longest, trimmed(std::string_view(line).substr(0, line.find(';'))).size());
  }
  const std::size_t column = longest + 2;
  for (std::string& line : lines) {
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos || semicolon == 0 || semicolon >= column) {
      continue;
    }
    std::string code = trimmed(std::string_view(line).substr(0, semicolon));
    code.resize(column, ' ');
    line = code + line.substr(semicolon);
  }
}

// Collects the listing's lines and the comment blocks between them.
class ListingLines final {
 public:
  // Adds the comment block that the location of the next instruction calls for.
  void comment(const TCodeLocation& location, bool beforeFault) {
    if (!location.namesSource()) {
      return;
    }
    const std::string header = SourceText(location) + " ";
    const std::string linePart = "Line=" + std::to_string(location.line) +
                                 " - Offset=" + std::to_string(location.linesFromProcedureStart);
    std::string text;
    if (header != header_) {
      text = header;
      header_ = header;
      if (beforeFault) {
        cut_ = lines_.size();
      }
    }
    if (linePart != linePart_) {
      text = text.empty() ? linePart : text + "(" + linePart + ")";
      linePart_ = linePart;
    }
    if (text.empty()) {
      return;
    }
    if (!lines_.empty()) {
      lines_.push_back(";");
    }
    lines_.push_back("; " + text);
    lines_.push_back("; " + std::string(text.size(), '-'));
  }

  void add(std::string line) { lines_.push_back(std::move(line)); }

  // The lines from the faulting procedure's comment block on, aligned, joined by CR LF.
  std::string text() {
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(cut_));
    if (!lines_.empty() && lines_.front() == ";") {
      lines_.erase(lines_.begin());
    }
    alignComments(lines_);
    std::string result;
    for (const std::string& line : lines_) {
      if (!result.empty()) {
        result += "\r\n";
      }
      result += line;
    }
    return result;
  }

 private:
  std::vector<std::string> lines_;
  std::string header_;
  std::string linePart_;
  std::size_t cut_ = 0;
};

}  // namespace

std::string BuildAssemblerSection(TZentraModulesList& modules, std::uintptr_t faultAddress,
                                  X86Mode mode) {
  if (!readable(faultAddress, 4)) {
    return {};
  }
  const CodeWindow window = readWindow(faultAddress);
  if (window.bytes.empty()) {
    return {};
  }
  TDisAsm decoder(mode);
  TListingHandlers handlers(modules, mode);
  handlers.install(decoder);
  ListingLines listing;
  std::size_t afterFault = 0;
  std::uintptr_t address = findStart(window, faultAddress, mode);
  while (address <= window.end && afterFault < kMaxInstructionsAround) {
    const std::span<const std::uint8_t> code = window.at(address);
    const TDisassembledInstruction instruction = decoder.DisassembleOne(address, code);
    std::string line = formatHex(address, 16) + "  " + instruction.text +
                       handlers.loadedTextComment(decoder, instruction.text);
    if (address == faultAddress) {
      line += "  ; <-- EXCEPTION";
    }
    TCodeLocation location;
    LocateAddressLazy(modules, address, location);
    listing.comment(location, address <= faultAddress);
    listing.add(std::move(line));
    if (address > faultAddress) {
      ++afterFault;
      if (isReturnOrFrameEnd(code.front())) {
        break;
      }
    }
    address += std::max<std::size_t>(instruction.length, 1);
  }
  return listing.text();
}

}  // namespace zentralog
