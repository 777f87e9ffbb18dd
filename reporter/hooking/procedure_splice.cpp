// The splice algorithm on x86-64: cover whole instructions with the entry jump, copy them
// into a trampoline placed within rel32 reach, and relocate what is position-dependent.
#include "reporter/hooking/procedure_splice.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/memory_protection.h"
#include "platform/readable_memory.h"
#include "reporter/hooking/hooking_exceptions.h"
#include "reporter/hooking/patch_memory.h"
#include "reporter/x86/import_jump.h"
#include "reporter/x86/x86_decoder.h"

namespace zentralog {

namespace {

constexpr std::size_t kReadWindow = 64;
constexpr std::size_t kJumpLength = 5;

enum class RelativeKind { kNone, kShortBranch, kRel32 };

// One covered instruction and the relative field, if any, that has to follow it.
struct CoveredInstruction {
  std::size_t offset = 0;
  std::size_t length = 0;
  RelativeKind kind = RelativeKind::kNone;
  std::size_t fieldOffset = 0;  // within the instruction
  std::uintptr_t target = 0;
};

bool isLegacyPrefix(std::uint8_t byte) {
  return byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E || byte == 0x64 ||
         byte == 0x65 || byte == 0x66 || byte == 0x67 || byte == 0xF0 || byte == 0xF2 ||
         byte == 0xF3;
}

std::int64_t readSigned(const std::uint8_t* bytes, std::size_t size) {
  if (size == 1) {
    return static_cast<std::int8_t>(bytes[0]);
  }
  std::int32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

// Finds the branch displacement or RIP-relative displacement of one instruction.
void classify(const std::uint8_t* code, std::uintptr_t address, const TDecoderState& state,
              CoveredInstruction& insn) {
  std::size_t at = 0;
  while (at < insn.length && isLegacyPrefix(code[at])) {
    ++at;
  }
  if (at < insn.length && (code[at] & 0xF0) == 0x40) {
    ++at;  // REX
  }
  const std::uint8_t opcode = at < insn.length ? code[at] : 0;
  const std::uint8_t second = at + 1 < insn.length ? code[at + 1] : 0;
  std::size_t fieldSize = 0;
  if ((opcode >= 0x70 && opcode <= 0x7F) || opcode == 0xEB || (opcode >= 0xE0 && opcode <= 0xE3)) {
    insn.kind = RelativeKind::kShortBranch;
    fieldSize = 1;
    insn.fieldOffset = insn.length - 1;
  } else if (opcode == 0xE8 || opcode == 0xE9 || (opcode == 0x0F && (second & 0xF0) == 0x80)) {
    insn.kind = RelativeKind::kRel32;
    fieldSize = 4;
    insn.fieldOffset = insn.length - 4;
  } else if (state.ripRelative) {
    insn.kind = RelativeKind::kRel32;
    fieldSize = 4;
    insn.fieldOffset = static_cast<std::size_t>(state.ripField - address);
  } else {
    return;
  }
  insn.target = address + insn.length +
                static_cast<std::uintptr_t>(readSigned(code + insn.fieldOffset, fieldSize));
}

std::size_t readEntry(std::uintptr_t procedure, std::uint8_t* code) {
  for (std::size_t size = kReadWindow; size >= 16; size /= 2) {
    if (platform::readMemory(reinterpret_cast<const void*>(procedure), code, size)) {
      return size;
    }
  }
  return 0;
}

// Builds the trampoline and the record; throws EHookingError on any failure.
TSpliceRecord buildSplice(std::uintptr_t procedure, std::uintptr_t target,
                          const std::string& name) {
  std::uint8_t code[kReadWindow];
  const std::size_t available = readEntry(procedure, code);
  const std::size_t needed = JumpSize(procedure, target);
  std::vector<CoveredInstruction> covered;
  std::size_t length = 0;
  TDisAsm decoder(X86Mode::k64);
  while (length < needed) {
    if (length >= available) {
      throw EHookingError(name);
    }
    const TDisassembledInstruction decoded = decoder.DisassembleOne(
        procedure + length, std::span<const std::uint8_t>(code + length, available - length));
    CoveredInstruction insn;
    insn.offset = length;
    insn.length = decoded.length == 0 ? 1 : decoded.length;
    classify(code + length, procedure + length, decoder.state(), insn);
    covered.push_back(insn);
    length += insn.length;
  }
  const auto outside = [procedure, length](std::uintptr_t address) {
    return address < procedure || address >= procedure + length;
  };
  std::size_t escapes = 0;
  for (const CoveredInstruction& insn : covered) {
    if (insn.kind == RelativeKind::kShortBranch && outside(insn.target)) {
      ++escapes;
    }
  }
  // Copied code, the jump back, then one 5-byte jump per short branch that leaves.
  const std::size_t size = length + kJumpLength + kJumpLength * escapes;
  auto* trampoline = static_cast<std::uint8_t*>(platform::allocateNearMemory(procedure, size));
  if (trampoline == nullptr) {
    throw EHookingError(name);
  }
  const auto base = reinterpret_cast<std::uintptr_t>(trampoline);
  std::vector<std::uint8_t> image(code, code + length);
  image.resize(size);
  std::size_t escapeAt = length + kJumpLength;
  bool relocated = EncodeJump(base + length, procedure + length, &image[length]) == kJumpLength;
  for (const CoveredInstruction& insn : covered) {
    if (insn.kind == RelativeKind::kNone || !outside(insn.target)) {
      continue;
    }
    std::uint8_t* field = &image[insn.offset + insn.fieldOffset];
    const std::uintptr_t next = base + insn.offset + insn.length;
    if (insn.kind == RelativeKind::kShortBranch) {
      relocated =
          relocated && EncodeJump(base + escapeAt, insn.target, &image[escapeAt]) == kJumpLength;
      *field = static_cast<std::uint8_t>(escapeAt - (insn.offset + insn.length));
      escapeAt += kJumpLength;
      continue;
    }
    const auto displacement = static_cast<std::int64_t>(insn.target - next);
    relocated = relocated && fitsRel32(displacement);
    const auto value = static_cast<std::int32_t>(displacement);
    std::memcpy(field, &value, 4);
  }
  if (!relocated) {
    platform::freeNearMemory(trampoline, size);
    throw EHookingError(name);
  }
  std::memcpy(trampoline, image.data(), size);
  __builtin___clear_cache(reinterpret_cast<char*>(trampoline),
                          reinterpret_cast<char*>(trampoline) + size);
  TSpliceRecord record;
  record.procedure = procedure;
  record.trampoline = trampoline;
  record.trampolineSize = size;
  record.savedBytes.assign(code, code + length);
  return record;
}

// The record of a procedure given by its own address or by an import stub that leads to it.
// The own address comes first: a spliced entry that starts with the 14-byte absolute jump
// looks like a stub itself.
std::vector<TSpliceRecord>::iterator findSplice(std::vector<TSpliceRecord>& splices,
                                                std::uintptr_t address) {
  const auto at = [&splices](std::uintptr_t procedure) {
    return std::find_if(splices.begin(), splices.end(), [procedure](const TSpliceRecord& record) {
      return record.procedure == procedure;
    });
  };
  const auto own = at(address);
  return own != splices.end() ? own : at(ResolveImportJump(address));
}

}  // namespace

void* SpliceProcedure(void* procedure, void* newProcedure, const std::string& name) {
  const std::uintptr_t entry = ResolveImportJump(reinterpret_cast<std::uintptr_t>(procedure));
  const std::uintptr_t target = ResolveImportJump(reinterpret_cast<std::uintptr_t>(newProcedure));
  if (entry == 0 || target == 0) {
    throw EProcNull(name);
  }
  HookingLists* lists = hookingLists();
  if (lists == nullptr) {
    throw EHookingError(name);
  }
  std::lock_guard<std::mutex> guard(lists->lock);
  const auto existing = findSplice(lists->splices, reinterpret_cast<std::uintptr_t>(procedure));
  if (existing != lists->splices.end()) {
    return existing->trampoline;
  }
  TSpliceRecord record;
  try {
    record = buildSplice(entry, target, name);
  } catch (const EHookingError&) {
    throw;
  } catch (...) {
    // A fault while reading or writing code arrives here as an exception.
    throw EHookingError(name);
  }
  if (WriteJump(reinterpret_cast<void*>(entry), reinterpret_cast<void*>(target)) == 0) {
    platform::freeNearMemory(record.trampoline, record.trampolineSize);
    throw EHookingError(name);
  }
  lists->splices.push_back(std::move(record));
  return lists->splices.back().trampoline;
}

bool UnspliceProcedure(void* procedure) {
  HookingLists* lists = hookingLists();
  if (lists == nullptr) {
    return false;
  }
  std::lock_guard<std::mutex> guard(lists->lock);
  const auto it = findSplice(lists->splices, reinterpret_cast<std::uintptr_t>(procedure));
  if (it == lists->splices.end()) {
    return false;
  }
  RestoreSplice(*it);
  lists->splices.erase(it);
  return true;
}

void RestoreSplice(const TSpliceRecord& record) {
  PatchMemory(reinterpret_cast<void*>(record.procedure), record.savedBytes.data(),
              record.savedBytes.size());
  platform::freeNearMemory(record.trampoline, record.trampolineSize);
}

}  // namespace zentralog
