// The decoder handlers of the assembler listing: names for addresses and targets, and the
// text behind a loaded text address.
#ifndef REPORTER_X86_LISTING_HANDLERS_H_
#define REPORTER_X86_LISTING_HANDLERS_H_

#include <cstdint>
#include <string>

#include "reporter/debuginfo/code_location.h"
#include "reporter/x86/x86_decoder.h"

namespace zentralog {

class TZentraModulesList;

// The unit name without its extension, the class and the procedure; the non-empty ones
// joined by ".".
std::string SourceText(const TCodeLocation& location);

// "  ; '" + the text at `address` + "'": the bytes up to a zero byte or 32 characters, as
// far as they are readable, bytes below 32 shown as "."; "..." follows when no zero byte
// ended them. Empty when the first byte is unreadable.
std::string TextComment(std::uintptr_t address);

// The name an address or target gets in the listing: the source text of its procedure
// (after following an import stub), with " (Line=n)" past the procedure's first line; else
// the class name of a valid object there; else empty.
std::string ListingAddressName(TZentraModulesList& modules, std::uintptr_t address, X86Mode mode);

// What the handlers use while one listing is built. Installing it sets the decoder's
// handlers and user value; it must outlive the decoder's use.
class TListingHandlers final {
 public:
  TListingHandlers(TZentraModulesList& modules, X86Mode mode) : modules_(modules), mode_(mode) {}

  void install(TDisAsm& decoder);

  // The text comment of a RIP-relative address that the last decoded instruction loaded
  // (lea) and that got no name; empty otherwise. Call after each DisassembleOne.
  std::string loadedTextComment(const TDisAsm& decoder, const std::string& text) const;

 private:
  static void nameAddress(void* user, std::uint64_t field, std::uint64_t value, std::string& text);
  static void commentImmediate(void* user, std::uint64_t field, int size, std::string& text,
                               bool isSigned);

  TZentraModulesList& modules_;
  X86Mode mode_;
  // The last RIP-relative target that kept its numeric text.
  std::uint64_t unnamedRipTarget_ = 0;
  std::uint64_t unnamedRipField_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_X86_LISTING_HANDLERS_H_
