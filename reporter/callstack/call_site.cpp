#include "reporter/callstack/call_site.h"

#include <array>
#include <cstring>

#include "platform/readable_memory.h"

namespace zentralog {

namespace {

constexpr std::size_t kWindow = 7;
constexpr std::uint8_t kCallRel32 = 0xE8;
constexpr std::uint8_t kGroup5 = 0xFF;
constexpr std::uint8_t kSibStackPointer = 0x24;

// The bytes before a return address, named by their distance before it.
class CodeWindow {
 public:
  explicit CodeWindow(const std::array<std::uint8_t, kWindow>& bytes) : bytes_(bytes) {}

  std::uint8_t before(std::size_t distance) const { return bytes_[kWindow - distance]; }

  // The 32-bit value whose last byte lies just before the return address.
  std::int32_t trailingInt32() const {
    std::int32_t value;
    std::memcpy(&value, bytes_.data() + kWindow - 4, sizeof(value));
    return value;
  }

  // True when the FF /2 form `length` bytes long has its ModRM byte in low..high. For
  // `memoryForm`, ModRM bytes that bring a SIB byte (rm 100) or, with mod 00, a RIP-relative
  // operand (rm 101) are not the form.
  bool isGroup5(std::size_t length, std::uint8_t low, std::uint8_t high, bool memoryForm) const {
    const std::uint8_t modRm = before(length - 1);
    if (before(length) != kGroup5 || modRm < low || modRm > high) {
      return false;
    }
    const std::uint8_t rm = modRm & 7;
    return !memoryForm || (rm != 4 && !(modRm < 0x40 && rm == 5));
  }

  bool matches(std::size_t distance, std::uint8_t a, std::uint8_t b, std::uint8_t c) const {
    return before(distance) == a && before(distance - 1) == b && before(distance - 2) == c;
  }

 private:
  const std::array<std::uint8_t, kWindow>& bytes_;
};

bool isRex(std::uint8_t byte) {
  return (byte & 0xF0) == 0x40;
}

// The length of the FF /2 form before the return address, tested in a fixed order: the first
// form that fits wins. 0 when none fits.
std::size_t indirectCallLength(const CodeWindow& code, std::uintptr_t returnAddress) {
  if (code.isGroup5(2, 0xD0, 0xD7, false) || code.isGroup5(2, 0x10, 0x17, true)) {
    return 2;
  }
  if (code.isGroup5(3, 0x50, 0x57, true)) {
    return 3;
  }
  if (code.isGroup5(6, 0x90, 0x97, true)) {
    return 6;
  }
  if (code.matches(3, kGroup5, 0x14, kSibStackPointer)) {
    return 3;
  }
  if (code.matches(4, kGroup5, 0x54, kSibStackPointer)) {
    return 4;
  }
  if (code.matches(7, kGroup5, 0x94, kSibStackPointer)) {
    return 7;
  }
  // RIP-relative: the pointer slot lies at the return address plus the displacement.
  if (code.before(6) == kGroup5 && code.before(5) == 0x15 &&
      platform::IsReadable(reinterpret_cast<const void*>(
                               returnAddress + static_cast<std::intptr_t>(code.trailingInt32())),
                           sizeof(std::uintptr_t))) {
    return 6;
  }
  return 0;
}

}  // namespace

std::optional<CallSite> decodeCallSite(std::uintptr_t returnAddress) {
  std::array<std::uint8_t, kWindow> bytes;
  if (returnAddress < kWindow ||
      !platform::readMemory(reinterpret_cast<const void*>(returnAddress - kWindow), bytes.data(),
                            kWindow)) {
    return std::nullopt;
  }
  const CodeWindow code(bytes);
  if (code.before(5) == kCallRel32) {
    const std::uintptr_t target =
        returnAddress +
        static_cast<std::uintptr_t>(static_cast<std::intptr_t>(code.trailingInt32()));
    if (!platform::IsReadable(reinterpret_cast<const void*>(target), 1)) {
      return std::nullopt;
    }
    return CallSite{returnAddress - 5, target};
  }
  const std::size_t length = indirectCallLength(code, returnAddress);
  if (length == 0) {
    return std::nullopt;
  }
  // A REX prefix (for r8..r15) belongs to the call when one fits in the window.
  const std::size_t prefix = length < kWindow && isRex(code.before(length + 1)) ? 1 : 0;
  return CallSite{returnAddress - length - prefix, std::nullopt};
}

}  // namespace zentralog
