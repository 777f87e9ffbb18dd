// The assembler listing over code bytes placed in pages and over this program's own code,
// named from the debug data that zlbuild embeds after the link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/object_class_name.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "reporter/x86/assembler_listing.h"
#include "reporter/x86/listing_handlers.h"
#include "tests/support/scoped_pages.h"

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using zentralog::BuildAssemblerSection;
using zentralog::processModules;
using zentralog::ScopedPages;
using zentralog::X86Mode;

namespace listing_test {

// Virtual, so every Shape carries a vtable pointer that the listing can turn back into the class
// name.
struct Shape {
  virtual ~Shape() = default;
  virtual int corners() const { return 4; }
};

// A global instance whose address zlListedShape loads, so the listing can name the class of the
// object it points at.
Shape shape;

}  // namespace listing_test

// noinline keeps this a separate procedure with its own address and debug entry, which the listing
// tests look up by name.
extern "C" __attribute__((noinline)) int zlListedLeaf(const int* value) {
  // An empty asm with a memory clobber is a compiler barrier before the load.
  asm volatile("" ::: "memory");
  return *value + 1;
}

extern "C" __attribute__((noinline)) int zlListedCaller(const int* value) {
  // Compiles to a call whose target the listing names after the leaf procedure.
  const int result = zlListedLeaf(value);
  asm volatile("" ::: "memory");
  return result * 3;
}

// Loads the address of the literal, which the listing comments with the text found there.
extern "C" __attribute__((noinline)) const char* zlListedText() {
  return "Listed text";
}

// Loads the address of the global Shape, which the listing comments with its class name.
extern "C" __attribute__((noinline)) listing_test::Shape* zlListedShape() {
  return &listing_test::shape;
}

// Calls a library function that nothing in this program has called yet, so that under lazy
// binding its slot still leads to the loader's resolver entry.
extern "C" __attribute__((noinline)) int zlListedUnboundCall(const char* first,
                                                             const char* second) {
  // strverscmp is a glibc function. The listing is expected to show this call by the library name
  // even though its slot has not been bound yet.
  const int order = strverscmp(first, second);
  asm volatile("" ::: "memory");
  return order + 1;
}

namespace {

// Splits on CRLF, which the listing uses between lines. A trailing CRLF adds no empty last line,
// and empty input gives no lines. For example, "a\r\nb\r\n" becomes {"a", "b"}.
std::vector<std::string> linesOf(const std::string& listing) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find("\r\n", start);
    if (end == std::string::npos) {
      end = listing.size();
    }
    lines.push_back(listing.substr(start, end - start));
    // Skips the two separator bytes. When end is the text's size, start passes it and the loop
    // stops.
    start = end + 2;
  }
  return lines;
}

// Sixteen upper-case hex digits with zero padding, the form of the listing's address column. The
// buffer holds 16 digits plus the terminating zero.
std::string hex16(std::uintptr_t address) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIXPTR, address);
  return text;
}

// Lists around the address using the debug data of the modules loaded in this process.
std::vector<std::string> listingAt(std::uintptr_t address, X86Mode mode = X86Mode::k64) {
  return linesOf(BuildAssemblerSection(processModules(), address, mode));
}

template <typename Function>
std::uintptr_t addressOf(Function* function) {
  return reinterpret_cast<std::uintptr_t>(function);
}

// A procedure's frame: push rbp; mov rbp, rsp; mov eax, [rdi]; pop rbp; ret; then int3s.
constexpr std::uint8_t kFrameCode[] = {0x55, 0x48, 0x89, 0xE5, 0x8B, 0x07, 0x5D, 0xC3, 0xCC, 0xCC};

}  // namespace

// The code sits right behind an unreadable page, so fewer than 70 bytes precede the fault;
// the listing still starts on an instruction boundary, aligns the comment column to the
// longest code part and ends with the return.
TEST(AssemblerListing, FaultNearUnreadablePageListsFromItsStartUpToTheReturn) {
  // Page 0 is made unreadable and the code starts at the first byte of page 1, so no readable byte
  // precedes it.
  ScopedPages pages(2);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.protect(0));
  std::memcpy(pages.page(1), kFrameCode, sizeof kFrameCode);
  const std::uintptr_t code = pages.address(pages.pageSize());
  struct Case {
    std::size_t fault;
    std::vector<std::string> lines;
  };
  // The same five lines are expected at both faults; only the exception marker moves. Code is
  // padded to 18 characters, the width of "mov     eax, [rdi]", plus two spaces, so "push    rbp"
  // (11 characters) gets nine spaces before the comment. The int3 bytes after the return are not
  // listed.
  const Case cases[] = {
      {0,
       {hex16(code) + "  push    rbp         ; <-- EXCEPTION",
        hex16(code + 1) + "  mov     rbp, rsp", hex16(code + 4) + "  mov     eax, [rdi]",
        hex16(code + 6) + "  pop     rbp", hex16(code + 7) + "  ret"}},
      {4,
       {hex16(code) + "  push    rbp", hex16(code + 1) + "  mov     rbp, rsp",
        hex16(code + 4) + "  mov     eax, [rdi]  ; <-- EXCEPTION",
        hex16(code + 6) + "  pop     rbp", hex16(code + 7) + "  ret"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listingAt(code + c.fault), c.lines) << "fault at +" << c.fault;
  }
}

TEST(AssemblerListing, ShowsTenInstructionsEachSideOfTheFault) {
  ScopedPages pages(1);
  ASSERT_TRUE(pages.valid());
  // The page is filled with single-byte instructions, so the expected addresses follow one byte
  // apart.
  std::memset(pages.page(0), 0x90, pages.pageSize());
  const std::size_t faultOffset = 200;
  pages.page(0)[faultOffset] = 0x8B;
  pages.page(0)[faultOffset + 1] = 0x07;
  const std::uintptr_t fault = pages.address(faultOffset);

  // Ten lines before the fault at fault-10 through fault-1, the faulting line, and ten after. The
  // instruction at the fault takes 2 bytes, so the ten after it run from fault+2 to fault+2+9, for
  // 21 lines in all.
  const std::vector<std::string> lines = listingAt(fault);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], hex16(fault - 10) + "  nop");
  EXPECT_EQ(lines[10], hex16(fault) + "  mov     eax, [rdi]  ; <-- EXCEPTION");
  EXPECT_EQ(lines[20], hex16(fault + 2 + 9) + "  nop");
}

// The window ends before the unreadable page; the instruction cut by it is shown raw.
TEST(AssemblerListing, StopsAtAnUnreadablePageAfterTheFault) {
  ScopedPages pages(2);
  ASSERT_TRUE(pages.valid());
  // Page 1 is unreadable, and the five tail bytes fill the last bytes of page 0.
  ASSERT_TRUE(pages.protect(1));
  std::uint8_t* const end = pages.page(1);
  std::memset(pages.page(0), 0x90, pages.pageSize());
  const std::uint8_t tail[] = {0x8B, 0x07, 0x90, 0xE8, 0x00};  // the call lacks 3 bytes
  std::memcpy(end - sizeof tail, tail, sizeof tail);
  const std::uintptr_t fault = reinterpret_cast<std::uintptr_t>(end - sizeof tail);

  // Ten nops, the 2-byte faulting instruction, one nop at fault+2, and the cut instruction at
  // fault+3 shown as raw bytes, for 13 lines.
  const std::vector<std::string> lines = listingAt(fault);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_THAT(lines[10], EndsWith("; <-- EXCEPTION"));
  EXPECT_EQ(lines[12], hex16(fault + 3) + "  DB      $E8, $00  //");
}

TEST(AssemblerListing, IsEmptyWhenTheFaultingBytesAreUnreadable) {
  ScopedPages pages(2);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.protect(1));
  // A fault on the unreadable page lists nothing. The same holds three readable bytes before that
  // page, where the page is not otherwise filled.
  EXPECT_EQ(BuildAssemblerSection(processModules(), pages.address(pages.pageSize())), "");
  EXPECT_EQ(BuildAssemblerSection(processModules(), pages.address(pages.pageSize() - 3)), "");
}

// A fault at a procedure's first instruction: the listing starts with that procedure's
// comment block, so the code before it is cut, and ends with its return.
TEST(AssemblerListing, StartsWithTheFaultingProcedureBlock) {
  // At the procedure's first instruction the block header comes first, and no code from before the
  // procedure appears.
  const std::uintptr_t leaf = addressOf(&zlListedLeaf);
  const std::vector<std::string> lines = listingAt(leaf);
  ASSERT_GE(lines.size(), 4u);
  const std::string header = "; assembler_listing_test.zlListedLeaf (Line=";
  EXPECT_THAT(lines[0], StartsWith(header));
  // The dashes underline the header to its full width: "; " followed by as many dashes as the
  // header has characters after its first two.
  EXPECT_EQ(lines[1], "; " + std::string(lines[0].size() - 2, '-'));
  EXPECT_THAT(lines[2], StartsWith(hex16(leaf) + "  "));
  EXPECT_THAT(lines[2], EndsWith("; <-- EXCEPTION"));
  EXPECT_THAT(lines.back(), EndsWith("  ret"));
  // No line after the fault may mention another Listed procedure, so the listing stops at this
  // procedure's return. Comment lines inside it may only be a bare ";", a "; Line=" line or a dash
  // line.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    EXPECT_THAT(lines[i], testing::Not(HasSubstr("Listed"))) << lines[i];
    if (lines[i].starts_with(";")) {
      EXPECT_TRUE(lines[i] == ";" || lines[i].starts_with("; Line=") || lines[i].starts_with("; -"))
          << lines[i];
    }
  }
}

// Names for call targets, the text a loaded address points at, and the class of an object.
TEST(AssemblerListing, NamesCallTargetsTextsAndObjects) {
  struct Case {
    std::uintptr_t procedure;
    std::string shown;
  };
  // One case each: a named call target, the text at a loaded address, the class of a loaded
  // object, and a call through a library slot not yet bound.
  const Case cases[] = {
      {addressOf(&zlListedCaller), "call    assembler_listing_test.zlListedLeaf"},
      {addressOf(&zlListedText), "  ; 'Listed text'"},
      {addressOf(&zlListedShape), "listing_test::Shape"},
      {addressOf(&zlListedUnboundCall), "call    strverscmp"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(BuildAssemblerSection(processModules(), c.procedure), HasSubstr(c.shown));
  }
}

TEST(AssemblerListing, CommentsAPushedTextAddressIn32BitCode) {
  // MAP_32BIT places the page in the low 2 GB, so its address fits the 32-bit immediate the push
  // uses and the truncation to 32 bits keeps it whole.
  void* low = mmap(nullptr, ScopedPages::pageSize(), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  ASSERT_NE(low, MAP_FAILED);
  auto* bytes = static_cast<std::uint8_t*>(low);
  const auto base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(low));
  // Copies 12 bytes, the 11 characters plus the terminating zero that ends the comment.
  std::memcpy(bytes + 64, "Pushed\ttext", 12);
  const std::uint32_t text = base + 64;
  bytes[0] = 0x68;  // push imm32
  std::memcpy(bytes + 1, &text, 4);
  bytes[5] = 0xC3;

  const std::vector<std::string> lines = listingAt(base, X86Mode::k32);
  char push[64];
  // The tab is shown as a dot in the text comment, as the expected line spells it.
  std::snprintf(push, sizeof push, "  push    $%08" PRIX32 "  ; 'Pushed.text'", text);
  EXPECT_THAT(lines,
              ElementsAre(hex16(base) + push + "  ; <-- EXCEPTION", hex16(base + 5) + "  ret"));
  munmap(low, ScopedPages::pageSize());
}

TEST(ListingHandlers, TextCommentReadsUpToZeroThirtyTwoCharactersOrUnreadableMemory) {
  ScopedPages pages(2);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.protect(1));
  std::uint8_t* const page = pages.page(0);
  // The literal is split so that "c" is not read as part of the \x01 escape, which would otherwise
  // swallow every hex digit after it. The five bytes are a, b, 0x01, c and a zero.
  std::memcpy(page,
              "ab\x01"
              "c",
              5);
  std::memset(page + 16, 'x', 40);
  std::memcpy(pages.page(1) - 3, "end", 3);
  struct Case {
    std::uintptr_t address;
    std::string comment;
  };
  // Cases in order: a control byte shown as a dot; a zero at once gives empty quotes; 40
  // characters are cut to 32 and marked with "..."; text that runs into the unreadable page is
  // marked the same way; an unreadable start gives no comment at all.
  const Case cases[] = {
      {pages.address(0), "  ; 'ab.c'"},
      {pages.address(4), "  ; ''"},
      {pages.address(16), "  ; '" + std::string(32, 'x') + "'..."},
      {pages.address(pages.pageSize() - 3), "  ; 'end'..."},
      {pages.address(pages.pageSize()), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zentralog::TextComment(c.address), c.comment) << c.comment;
  }
}

TEST(ListingHandlers, ClassNameOnlyForAReadableVtableWithANamedType) {
  ScopedPages pages(1);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.protect(0));
  // A pointer to readable data that is no vtable, and one to an unreadable page.
  static const std::uintptr_t plainData[4] = {1, 2, 3, 4};
  static const std::uintptr_t pointsAtData = reinterpret_cast<std::uintptr_t>(&plainData[2]);
  static const std::uintptr_t pointsAtNothing = pages.address(64);
  struct Case {
    std::uintptr_t address;
    std::string name;
  };
  // Only the real Shape, whose first word is its vtable pointer, yields a name. An object on an
  // unreadable page yields an empty string.
  const Case cases[] = {
      {reinterpret_cast<std::uintptr_t>(&listing_test::shape), "listing_test::Shape"},
      {reinterpret_cast<std::uintptr_t>(&pointsAtData), ""},
      {reinterpret_cast<std::uintptr_t>(&pointsAtNothing), ""},
      {pages.address(0), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zentralog::ValidObjectClassName(c.address), c.name);
  }
}

TEST(ListingHandlers, SourceTextJoinsTheNonEmptyNames) {
  struct Case {
    const char* unit;
    const char* className;
    const char* procedure;
    const char* text;
  };
  // The unit name loses only its last extension, so "report.v2.cpp" keeps "report.v2". Empty parts
  // are left out with their dots, and a unit without an extension is kept as is.
  const Case cases[] = {
      {"main_window.cpp", "MainWindow", "open", "main_window.MainWindow.open"},
      {"report.v2.cpp", "", "compose", "report.v2.compose"},
      {"", "", "compose", "compose"},
      {"noext", "", "", "noext"},
  };
  for (const Case& c : cases) {
    zentralog::TCodeLocation location;
    location.unitName = c.unit;
    location.className = c.className;
    location.procedureName = c.procedure;
    EXPECT_EQ(zentralog::SourceText(location), c.text);
  }
}
