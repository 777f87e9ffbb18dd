/*
 * Recognises an import stub from its first bytes and works out the slot it jumps through;
 * ResolveImportJump then reads the pointer stored in that slot. Each read goes through
 * platform::readMemory, and a failed read gives 0 from ImportJumpSlot and the input address from
 * ResolveImportJump.
 */
#include "reporter/x86/import_jump.h"

#include <cstring>

#include "platform/readable_memory.h"

namespace zentralog {

namespace {

// memcpy avoids an unaligned load; the bytes are read in host order, which is little-endian on
// x86.
std::uint32_t little32(const std::uint8_t* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

std::uintptr_t ImportJumpSlot(std::uintptr_t address, X86Mode mode) {
  std::uint8_t code[16];
  // Eight bytes cover the 32-bit form (6 bytes) and a bnd-prefixed jump (7 bytes).
  if (!platform::readMemory(reinterpret_cast<const void*>(address), code, 8)) {
    return 0;
  }
  if (mode == X86Mode::k32) {
    return code[0] == 0xFF && code[1] == 0x25 ? std::uintptr_t{little32(code + 2)} : 0;
  }
  std::size_t at = 0;
  // endbr64 first (indirect-branch tracking), then an optional bnd prefix.
  if (code[0] == 0xF3 && code[1] == 0x0F && code[2] == 0x1E && code[3] == 0xFA) {
    // With endbr64 in front, the longest form is endbr64, bnd, 0xFF 0x25 and a disp32, which is 11
    // bytes, so 12 are read.
    if (!platform::readMemory(reinterpret_cast<const void*>(address), code, 12)) {
      return 0;
    }
    at = 4;
  }
  if (code[at] == 0xF2) {
    ++at;
  }
  if (code[at] != 0xFF || code[at + 1] != 0x25) {
    return 0;
  }
  const auto displacement = static_cast<std::int32_t>(little32(code + at + 2));
  // The displacement counts from the end of the 6-byte jump. Example: a stub at 0x1000 with
  // endbr64 and bnd (at = 5) and displacement 0x2000 gives 0x1000 + 5 + 6 + 0x2000 = 0x300B.
  return address + at + 6 + static_cast<std::intptr_t>(displacement);
}

std::uintptr_t ResolveImportJump(std::uintptr_t address, X86Mode mode) {
  const std::uintptr_t slot = ImportJumpSlot(address, mode);
  if (slot == 0) {
    return address;
  }
  // A 32-bit slot holds a 4-byte pointer, so only 4 bytes are read.
  if (mode == X86Mode::k32) {
    std::uint32_t target = 0;
    return platform::readMemory(reinterpret_cast<const void*>(slot), &target, sizeof target)
               ? target
               : address;
  }
  std::uint64_t target = 0;
  if (!platform::readMemory(reinterpret_cast<const void*>(slot), &target, sizeof target)) {
    return address;
  }
  return static_cast<std::uintptr_t>(target);
}

}  // namespace zentralog
