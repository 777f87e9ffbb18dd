/*
 * Supplies the decoder callbacks for the assembler listing. Address, jump and call targets get
 * source names through the debug lookup, after following import stubs and, in 64-bit code, unbound
 * lazy stubs. Unsigned immediates of pointer width get the text they point at as a comment.
 * TListingHandlers holds the module list and mode for the static callbacks, which reach it through
 * the decoder's UserValue. It also remembers the last unnamed RIP-relative target, so the caller
 * can ask for its text after each instruction.
 */
#include "reporter/x86/listing_handlers.h"

#include <string_view>

#include "platform/readable_memory.h"
#include "reporter/debuginfo/cpp_symbol_name.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/object_class_name.h"
#include "reporter/x86/import_jump.h"
#include "reporter/x86/lazy_import_target.h"

namespace zentralog {

namespace {

// A text comment shows at most this many characters.
constexpr std::size_t kMaxCommentText = 32;

bool readByteAt(std::uintptr_t address, char& c) {
  return platform::readMemory(reinterpret_cast<const void*>(address), &c, 1);
}

}  // namespace

// Example: unit "Main.pas", class "TForm" and procedure "Click" give "Main.TForm.Click". Only the
// last extension is dropped, so "a.b.c" becomes "a.b".
std::string SourceText(const TCodeLocation& location) {
  std::string unit = location.unitName;
  const std::size_t dot = unit.rfind('.');
  if (dot != std::string::npos) {
    unit.resize(dot);
  }
  std::string result;
  for (const std::string_view part : {std::string_view(unit), std::string_view(location.className),
                                      std::string_view(location.procedureName)}) {
    if (part.empty()) {
      continue;
    }
    if (!result.empty()) {
      result += '.';
    }
    result += part;
  }
  return result;
}

std::string TextComment(std::uintptr_t address) {
  char c = 0;
  // Probing the first byte makes an unreadable address give an empty string, not "  ; ''...".
  if (!readByteAt(address, c)) {
    return {};
  }
  std::string text;
  bool ended = false;
  // Each byte is probed on its own, so the text stops at the first unreadable byte and then ends
  // with "...".
  for (std::size_t i = 0; i < kMaxCommentText && readByteAt(address + i, c); ++i) {
    if (c == '\0') {
      ended = true;
      break;
    }
    text += static_cast<unsigned char>(c) < 32 ? '.' : c;
  }
  return "  ; '" + text + "'" + (ended ? "" : "...");
}

std::string ListingAddressName(TZentraModulesList& modules, std::uintptr_t address, X86Mode mode) {
  TCodeLocation location;
  LocateAddressLazy(modules, ResolveImportJump(address, mode), location);
  // The lazy-stub lookup only runs for 64-bit code, and only when the resolved address named no
  // source.
  if (!location.namesSource() && mode == X86Mode::k64) {
    // A stub whose slot is not bound yet leads to the loader's resolver entry: the slot's
    // relocation symbol names where it will lead.
    const LazyImportTarget lazy = FindLazyImportTarget(modules, address);
    if (lazy.address != 0) {
      LocateAddressLazy(modules, lazy.address, location);
    }
    if (!location.namesSource() && !lazy.symbol.empty()) {
      return demangleSymbol(lazy.symbol).value_or(lazy.symbol);
    }
  }
  if (location.namesSource()) {
    std::string text = SourceText(location);
    // The line is shown only past the procedure's first line.
    if (location.linesFromProcedureStart > 1) {
      text += " (Line=" + std::to_string(location.line) + ")";
    }
    return text;
  }
  // This fallback may also be empty, and then the decoder keeps its numeric text.
  return ValidObjectClassName(address);
}

void TListingHandlers::install(TDisAsm& decoder) {
  decoder.UserValue = this;
  decoder.OnAddressName = &TListingHandlers::nameAddress;
  decoder.OnJumpTarget = &TListingHandlers::nameAddress;
  decoder.OnCallTarget = &TListingHandlers::nameAddress;
  decoder.OnImmediate = &TListingHandlers::commentImmediate;
  // With no offset handler, memory operands keep the decoder's own text.
  decoder.OnOffsetOperand = nullptr;
}

void TListingHandlers::nameAddress(void* user, std::uint64_t field, std::uint64_t value,
                                   std::string& text) {
  auto& self = *static_cast<TListingHandlers*>(user);
  std::string name =
      ListingAddressName(self.modules_, static_cast<std::uintptr_t>(value), self.mode_);
  // An empty name leaves the numeric text in place. The target and its field are kept for
  // loadedTextComment. Jump and call targets come through here too, so the field is what tells a
  // RIP operand apart from them.
  if (!name.empty()) {
    text = std::move(name);
  } else {
    self.unnamedRipTarget_ = value;
    self.unnamedRipField_ = field;
  }
}

void TListingHandlers::commentImmediate(void* user, std::uint64_t field, int size,
                                        std::string& text, bool isSigned) {
  auto& self = *static_cast<TListingHandlers*>(user);
  // Signed immediates and sizes other than 4, or 8 in 64-bit code, get no comment.
  const bool addressSized = size == 4 || (self.mode_ == X86Mode::k64 && size == 8);
  if (isSigned || !addressSized) {
    return;
  }
  // The immediate is read back from memory at `field`, the address of its bytes, into the low
  // bytes of a zeroed value.
  std::uint64_t value = 0;
  if (!platform::readMemory(reinterpret_cast<const void*>(field), &value,
                            static_cast<std::size_t>(size))) {
    return;
  }
  text += TextComment(static_cast<std::uintptr_t>(value));
}

std::string TListingHandlers::loadedTextComment(const TDisAsm& decoder,
                                                const std::string& text) const {
  const TDecoderState& state = decoder.state();
  // The kept field must equal this instruction's RIP field, so a value left from an earlier
  // instruction or from a jump target does not match. rfind with position 0 tests for the "lea "
  // prefix.
  if (!state.ripRelative || state.ripField != unnamedRipField_ || text.rfind("lea ", 0) != 0) {
    return {};
  }
  return TextComment(static_cast<std::uintptr_t>(unnamedRipTarget_));
}

}  // namespace zentralog
