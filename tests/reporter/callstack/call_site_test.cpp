// Recognising the x86-64 call instruction before a return address.
#include "reporter/callstack/call_site.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "tests/support/scoped_pages.h"

namespace zentralog {
namespace {

TEST(DecodeCallSite, RecognisesTheCallFormsBeforeAReturnAddress) {
  // Pages: unreadable, code, unreadable. The return address lies 8 bytes before the end of
  // the code page; displacements of -256 point into the code page, +4096 into the last page.
  ScopedPages pages(3);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.protect(0) && pages.protect(2));
  const std::size_t page = ScopedPages::pageSize();
  const std::uintptr_t returnAddress = pages.address(page + page - 8);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> code;  // the bytes that end at the return address
    std::optional<std::size_t> callLength;
    bool relative = false;
  };
  const Case cases[] = {
      {"call rel32", {0xE8, 0x00, 0xFF, 0xFF, 0xFF}, 5, true},
      {"call rel32 into an unreadable page", {0xE8, 0x00, 0x10, 0x00, 0x00}, std::nullopt},
      {"call rax", {0xFF, 0xD0}, 2},
      {"call r11", {0x41, 0xFF, 0xD3}, 3},
      {"call [rax]", {0xFF, 0x10}, 2},
      {"call [rdi]", {0xFF, 0x17}, 2},
      {"call [r9]", {0x41, 0xFF, 0x11}, 3},
      {"SIB byte missing", {0xFF, 0x14}, std::nullopt},
      {"call [rax+8]", {0xFF, 0x50, 0x08}, 3},
      {"call [rbx+disp32]", {0xFF, 0x93, 0x00, 0x01, 0x00, 0x00}, 6},
      {"call [rsp]", {0xFF, 0x14, 0x24}, 3},
      {"call [rsp+8]", {0xFF, 0x54, 0x24, 0x08}, 4},
      {"call [r12+8]", {0x41, 0xFF, 0x54, 0x24, 0x08}, 5},
      {"call [rsp+disp32]", {0xFF, 0x94, 0x24, 0x00, 0x01, 0x00, 0x00}, 7},
      {"call [rax+rbx*4] (scaled index)", {0xFF, 0x14, 0x98}, std::nullopt},
      {"call [rip+disp32]", {0xFF, 0x15, 0x00, 0xFF, 0xFF, 0xFF}, 6},
      {"call [rip+disp32] to an unreadable slot",
       {0xFF, 0x15, 0x00, 0x10, 0x00, 0x00},
       std::nullopt},
      {"jmp rax", {0xFF, 0xE0}, std::nullopt},
      {"no call", {0x48, 0x89, 0xC7, 0x90}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(pages.page(1), 0xCC, page);
    std::memcpy(reinterpret_cast<void*>(returnAddress - c.code.size()), c.code.data(),
                c.code.size());
    const std::optional<CallSite> site = decodeCallSite(returnAddress);
    ASSERT_EQ(site.has_value(), c.callLength.has_value());
    if (!site) {
      continue;
    }
    EXPECT_EQ(site->callAddress, returnAddress - *c.callLength);
    EXPECT_EQ(site->relativeTarget.has_value(), c.relative);
    if (c.relative) {
      EXPECT_EQ(*site->relativeTarget, returnAddress - 256);
    }
  }
}

TEST(DecodeCallSite, UnreadableCodeOrImpossibleValuesAreNoCallSites) {
  ScopedPages pages(2);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.protect(0));
  const std::size_t page = ScopedPages::pageSize();
  // E8 and a displacement at the very start of the readable page: the two bytes before them
  // are unreadable, so the 7-byte window is.
  std::memset(pages.page(1), 0, page);
  pages.page(1)[0] = 0xE8;
  for (const std::uintptr_t value : {pages.address(page + 5), pages.address(3), std::uintptr_t{0},
                                     std::uintptr_t{6}, ~std::uintptr_t{0}}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(decodeCallSite(value).has_value());
  }
}

}  // namespace
}  // namespace zentralog
