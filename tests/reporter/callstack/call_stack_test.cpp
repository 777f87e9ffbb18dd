// Call stacks scanned from real and prepared stacks: rows, filters, duplicates, cell texts,
// the internal-error text and the error identity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/thread_stack.h"
#include "reporter/callstack/call_stack_identity.h"
#include "reporter/callstack/call_stack_scan.h"
#include "reporter/callstack/internal_error_stack_text.h"
#include "reporter/callstack/stack_row_cells.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "tests/support/scoped_pages.h"

using zentralog::BuildCallStack;
using zentralog::processModules;
using zentralog::TStackScanParams;
using zentralog::TZentraStackList;

namespace {

// What the innermost function of a chain saw: its callers' return addresses and its stack.
struct ChainCapture {
  // Filled as the chain returns: zlChainC pushes the address in zlChainB first, then zlChainB the
  // one in zlChainA, then zlChainA the one in the test body.
  std::vector<std::uintptr_t> returnAddresses;  // innermost first
  // Built while zlChainC was still running, so the frames of the whole chain were live when it was
  // scanned.
  std::unique_ptr<TZentraStackList> stack;
};

// Turns the pointer from __builtin_return_address into the integer form that stack rows hold and
// the tests compare.
std::uintptr_t returnAddressOf(void* address) {
  return reinterpret_cast<std::uintptr_t>(address);
}

}  // namespace

// The chain: a test calls zlChainA, which calls zlChainB, which calls zlChainC; zlChainC
// scans its own stack. The stores after each call keep the calls from becoming jumps.
extern "C" __attribute__((noinline)) void zlChainC(ChainCapture& capture) {
  // Recorded before the scan, so index 0 is the address in zlChainB right after its call to
  // zlChainC.
  capture.returnAddresses.push_back(returnAddressOf(__builtin_return_address(0)));
  TStackScanParams params;
  // The scan starts at this function's own frame, so the slots of zlChainC and of every caller up
  // to the thread's top lie in the range.
  params.stackLow = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // The upper bound is the start of the last whole slot below the stack top, as
  // PreparedStack::params sets it.
  params.stackHigh = platform::currentThreadStack().top - sizeof(std::uintptr_t);
  // An arbitrary id that the test later expects on every row it checks.
  params.threadId = 77;
  capture.stack = BuildCallStack(processModules(), params);
  asm volatile("" ::: "memory");
}

extern "C" __attribute__((noinline)) void zlChainB(ChainCapture& capture) {
  // A value that is no return address: it points at code, but behind no call instruction.
  volatile std::uintptr_t fake = reinterpret_cast<std::uintptr_t>(&zlChainC) + 1;
  zlChainC(capture);
  // Index 1: the address in zlChainA after its call to zlChainB.
  capture.returnAddresses.push_back(returnAddressOf(__builtin_return_address(0)));
  asm volatile("" : : "r"(&fake) : "memory");
}

extern "C" __attribute__((noinline)) void zlChainA(ChainCapture& capture) {
  zlChainB(capture);
  // Index 2, the last one: the address in the test body after its call to zlChainA.
  capture.returnAddresses.push_back(returnAddressOf(__builtin_return_address(0)));
  asm volatile("" ::: "memory");
}

// Its return address: a genuine return address behind a relative call of the caller.
extern "C" __attribute__((noinline)) std::uintptr_t zlReturnHere() {
  // Each call site of zlReturnHere yields a different genuine return address, 5 bytes past an E8
  // rel32 call in the caller.
  const std::uintptr_t result = returnAddressOf(__builtin_return_address(0));
  asm volatile("" ::: "memory");
  return result;
}

namespace zentralog {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;

// One stack slot: the scans read memory in steps of this size, and offsets below are counted in
// it.
constexpr std::size_t kSlot = sizeof(std::uintptr_t);

// Keeps the list's row order, so matchers can check both which rows exist and where they stand.
std::vector<std::uintptr_t> addressesOf(const TZentraStackList& list) {
  std::vector<std::uintptr_t> addresses;
  for (std::size_t i = 0; i < list.size(); ++i) {
    addresses.push_back(list[i].address);
  }
  return addresses;
}

// Returns the first row holding the address, or -1 when there is none; tests compare these indices
// to check row order.
std::ptrdiff_t indexOf(const TZentraStackList& list, std::uintptr_t address) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].address == address) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

// Three genuine return addresses from three different lines.
std::vector<std::uintptr_t> threeReturnAddresses() {
  // Three separate calls, so each address differs and lies 5 bytes past its own call instruction.
  std::vector<std::uintptr_t> addresses;
  addresses.push_back(zlReturnHere());
  addresses.push_back(zlReturnHere());
  addresses.push_back(zlReturnHere());
  return addresses;
}

// A prepared stack: slots of anonymous pages, scanned like a thread's stack.
class PreparedStack {
 public:
  explicit PreparedStack(std::size_t pages) : pages_(pages) {
    // Zeroing every page means any slot not set with put holds 0, which gives no row.
    std::memset(pages_.page(0), 0, pages_.size());
  }
  bool valid() const { return pages_.valid(); }
  ScopedPages& pages() { return pages_; }
  void put(std::size_t offset, std::uintptr_t value) {
    std::memcpy(pages_.page(0) + offset, &value, sizeof(value));
  }
  // By default the range covers all pages, with stackHigh at the start of the last full slot;
  // tests narrow it by hand.
  TStackScanParams params() const {
    TStackScanParams params;
    params.stackLow = pages_.address(0);
    params.stackHigh = pages_.address(pages_.size() - kSlot);
    return params;
  }
  // A fresh list per scan keeps cases independent, since ScanStack appends into the list it is
  // given.
  std::unique_ptr<TZentraStackList> scan(const TStackScanParams& params) const {
    auto list = std::make_unique<TZentraStackList>();
    ScanStack(processModules(), *list, params);
    return list;
  }

 private:
  ScopedPages pages_;
};

TEST(BuildCallStack, ListsTheCallersOfAChainInOrder) {
  ChainCapture capture;
  zlChainA(capture);
  ASSERT_EQ(capture.returnAddresses.size(), 3u);
  ASSERT_TRUE(capture.stack);
  const TZentraStackList& stack = *capture.stack;

  // Each caller appears as the row of its call instruction (5 bytes of E8 rel32), right
  // after the row for the entry of the procedure it calls.
  const char* const callers[] = {"zlChainB", "zlChainA"};
  const std::uintptr_t callees[] = {reinterpret_cast<std::uintptr_t>(&zlChainC),
                                    reinterpret_cast<std::uintptr_t>(&zlChainB)};
  std::ptrdiff_t previous = -1;
  // Level 0 is zlChainB calling zlChainC, level 1 is zlChainA calling zlChainB; each must stand
  // after the previous one, innermost first.
  for (std::size_t level = 0; level < 2; ++level) {
    SCOPED_TRACE(callers[level]);
    // Return address minus 5 is the start of the E8 call, the address that a caller's row holds.
    const std::ptrdiff_t at = indexOf(stack, capture.returnAddresses[level] - 5);
    ASSERT_GT(at, previous);
    const TStackRow& row = stack[static_cast<std::size_t>(at)];
    EXPECT_EQ(row.procedureName, callers[level]);
    EXPECT_EQ(row.detail, dlLine);
    EXPECT_EQ(row.unitName, "call_stack_test.cpp");
    EXPECT_EQ(row.threadId, 77u);
    EXPECT_EQ(row.runningThread, 1);
    EXPECT_EQ(row.exceptionAddress, 0);
    ASSERT_GT(at, 0);
    // The row just before a caller is the call target added for its relative call, the entry of
    // the procedure it calls.
    EXPECT_EQ(stack[static_cast<std::size_t>(at - 1)].address, callees[level]);
    previous = at;
  }
  // The test body's call into zlChainA comes later still; only its position is checked here, not
  // its names.
  EXPECT_LT(previous, indexOf(stack, capture.returnAddresses[2] - 5));

  // zlChainB's local that points one byte into zlChainC is not listed.
  const auto fake = reinterpret_cast<std::uintptr_t>(&zlChainC) + 1;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    // A call ending at fake would start 2 to 8 bytes before it, so no row in that span shows that
    // fake was not taken as a return address.
    EXPECT_FALSE(stack[i].address >= fake - 8 && stack[i].address <= fake - 2) << i;
  }
}

TEST(ScanStack, KeepsOnlyValuesBehindCallInstructions) {
  PreparedStack stack(2);
  ASSERT_TRUE(stack.valid());
  // Page 1 is made unreadable so that slot 3 can point into memory the scan cannot read.
  ASSERT_TRUE(stack.pages().protect(1));
  const std::vector<std::uintptr_t> genuine = threeReturnAddresses();
  const auto entry = reinterpret_cast<std::uintptr_t>(&zlReturnHere);
  stack.put(0 * kSlot, genuine[0]);
  // 12345 and entry + 1 both give no row: one points nowhere useful, the other at code that no
  // call instruction ends at.
  stack.put(1 * kSlot, 12345);
  stack.put(2 * kSlot, entry + 1);  // code, behind no call
  stack.put(3 * kSlot, stack.pages().address(ScopedPages::pageSize() + 64));  // unreadable
  stack.put(4 * kSlot, genuine[1]);
  TStackScanParams params = stack.params();
  // The range ends with page 0, so the protected page 1 is never read as stack.
  params.stackHigh = params.stackLow + ScopedPages::pageSize() - kSlot;
  // The start address becomes the first row, marked with exceptionAddress 1, ahead of everything
  // found in the slots.
  params.startAddress = entry + 3;
  params.threadId = 9;
  params.runningThread = 0;

  const std::unique_ptr<TZentraStackList> list = stack.scan(params);
  // Each genuine call site follows the entry of zlReturnHere, added as its call target; slots 1 to
  // 3 add nothing.
  EXPECT_THAT(addressesOf(*list),
              ElementsAre(entry + 3, entry, genuine[0] - 5, entry, genuine[1] - 5));
  for (std::size_t i = 0; i < list->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*list)[i].exceptionAddress, i == 0 ? 1 : 0);
    EXPECT_EQ((*list)[i].threadId, 9u);
    EXPECT_EQ((*list)[i].runningThread, 0);
  }
  // The entry row of the second call repeats the first one's address a row of the same
  // module later: only the later one stays visible.
  EXPECT_EQ((*list)[1].detail, dlNone);
  // The second entry row keeps its detail, as it is the earlier twin that is demoted.
  EXPECT_NE((*list)[3].detail, dlNone);

  // Without call targets, only the start row and the two call sites remain.
  params.addCallTargets = false;
  EXPECT_THAT(addressesOf(*stack.scan(params)),
              ElementsAre(entry + 3, genuine[0] - 5, genuine[1] - 5));
}

TEST(ScanStack, ARelativeCallThroughAnImportStubAddsTheImportedEntry) {
  // Page 0 holds code: a call at 0x300 - 5 to 0x100, where the callee starts; page 1 is
  // the stack with the return address 0x300 in its first slot.
  PreparedStack stack(2);
  ASSERT_TRUE(stack.valid());
  std::uint8_t* code = stack.pages().page(0);
  const std::uintptr_t returnAddress = stack.pages().address(0x300);
  // A rel32 displacement counts from the end of the call, here 0x300, so -0x200 lands on 0x100.
  const std::int32_t displacement = 0x100 - 0x300;
  code[0x300 - 5] = 0xE8;
  std::memcpy(code + 0x300 - 4, &displacement, sizeof(displacement));
  const auto imported = reinterpret_cast<std::uintptr_t>(&zlReturnHere);
  // The slot at 0x200 holds the address of a real procedure of this program, as an import table
  // entry would.
  std::memcpy(code + 0x200, &imported, sizeof(imported));
  // An FF 25 jump at 0x100 is 6 bytes long, so its rip-relative displacement counts from 0x106:
  // 0x200 - 0x106 = 0xFA reaches the slot.
  const std::int32_t slotDisplacement = 0x200 - (0x100 + 6);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> callee;
    std::vector<std::uintptr_t> expected;
  };
  // The stub address at 0x100 is never listed; only when it is an FF 25 jump does the scan read
  // the slot and add the imported entry before the call row, while a callee starting with E8 adds
  // nothing.
  const Case cases[] = {
      {"jmp [rip+disp32] to an imported procedure", {0xFF, 0x25}, {imported, returnAddress - 5}},
      {"callee starting with a relative call", {0xE8}, {returnAddress - 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memcpy(code + 0x100, c.callee.data(), c.callee.size());
    std::memcpy(code + 0x100 + c.callee.size(), &slotDisplacement, sizeof(slotDisplacement));
    // Set again for every case so each scan starts from the same stack.
    stack.put(ScopedPages::pageSize(), returnAddress);
    TStackScanParams params = stack.params();
    // Scanning only page 1 keeps the code bytes of page 0 from being read as stack slots.
    params.stackLow = stack.pages().address(ScopedPages::pageSize());
    EXPECT_THAT(addressesOf(*stack.scan(params)), ElementsAreArray(c.expected));
  }
}

TEST(ScanStack, ScansAtMost102400BytesAndSkipsUnreadablePages) {
  const std::size_t page = ScopedPages::pageSize();
  const std::uintptr_t genuine = zlReturnHere();
  struct Case {
    std::size_t offset;
    bool found;
  };
  // Two pages beyond kMaxScannedStack, so slots past the limit exist and are readable, and only
  // the limit can stop the scan.
  PreparedStack stack(kMaxScannedStack / page + 2);
  ASSERT_TRUE(stack.valid());
  // Offsets count from stackLow: a slot starting exactly at kMaxScannedStack is still read, the
  // next one is not.
  for (const Case& c : {Case{0, true}, Case{kMaxScannedStack - kSlot, true},
                        Case{kMaxScannedStack, true}, Case{kMaxScannedStack + kSlot, false}}) {
    SCOPED_TRACE(c.offset);
    stack.put(c.offset, genuine);
    TStackScanParams params = stack.params();
    params.addCallTargets = false;
    EXPECT_EQ(stack.scan(params)->size(), c.found ? 1u : 0u);
    // Cleared so that the next case finds only its own slot.
    stack.put(c.offset, 0);
  }

  // Around an unreadable page in the middle of the range and one at its end: the slots
  // next to them, and the ones between, are still read.
  PreparedStack holed(4);
  ASSERT_TRUE(holed.valid());
  const std::vector<std::uintptr_t> genuines = threeReturnAddresses();
  // The three slots are the last of page 0, the first of page 2 and the last of page 2, each next
  // to an unreadable page.
  holed.put(page - kSlot, genuines[0]);
  holed.put(2 * page, genuines[1]);
  holed.put(3 * page - kSlot, genuines[2]);
  // Protected only after the puts, as writing into a protected page would fault.
  ASSERT_TRUE(holed.pages().protect(1) && holed.pages().protect(3));
  TStackScanParams params = holed.params();
  params.addCallTargets = false;
  EXPECT_THAT(addressesOf(*holed.scan(params)),
              ElementsAre(genuines[0] - 5, genuines[1] - 5, genuines[2] - 5));
}

TEST(ScanStack, SkipsTheFirstKeptRowsAndStopsAtTheMaximum) {
  PreparedStack stack(1);
  ASSERT_TRUE(stack.valid());
  const std::vector<std::uintptr_t> genuine = threeReturnAddresses();
  for (std::size_t i = 0; i < genuine.size(); ++i) {
    stack.put(i * kSlot, genuine[i]);
  }
  struct Case {
    std::int32_t firstKept;
    std::int32_t maximum;
    std::vector<std::uintptr_t> expected;
  };
  // Both -1 and 0 keep from the first row, and maximum 0 sets no limit; firstKept 1 with maximum 1
  // gives the second row alone, firstKept 3 skips all three.
  const Case cases[] = {
      {-1, 0, {genuine[0] - 5, genuine[1] - 5, genuine[2] - 5}},
      {0, 2, {genuine[0] - 5, genuine[1] - 5}},
      {1, 1, {genuine[1] - 5}},
      {2, 5, {genuine[2] - 5}},
      {3, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstKept << " " << c.maximum);
    TStackScanParams params = stack.params();
    params.addCallTargets = false;
    params.firstKept = c.firstKept;
    params.maximum = c.maximum;
    EXPECT_THAT(addressesOf(*stack.scan(params)), ElementsAreArray(c.expected));
  }
  // Rows whose detail is not asked for are dropped before they count.
  TStackScanParams params = stack.params();
  params.addCallTargets = false;
  // Only the dlNone bit is set, while these call sites get line rows, so the list ends empty.
  params.detailSet = 1u << dlNone;
  EXPECT_TRUE(stack.scan(params)->empty());
}

TEST(ScanStack, WithoutFullLookupRowsNameOnlyTheirModule) {
  PreparedStack stack(1);
  ASSERT_TRUE(stack.valid());
  const std::uintptr_t genuine = zlReturnHere();
  stack.put(0, genuine);
  TStackScanParams params = stack.params();
  // The lookup stops at the module: no unit, class, procedure or line is filled in.
  params.fullLookup = false;
  params.addCallTargets = false;
  params.startAddress = 8;  // in no module
  const std::unique_ptr<TZentraStackList> list = stack.scan(params);
  // The start address still gives a row although it lies in no module.
  ASSERT_EQ(list->size(), 2u);
  const TZentraModuleInfo* program = processModules().LookupModuleOfAddress(genuine);
  ASSERT_NE(program, nullptr);
  const TStackRow& row = (*list)[1];
  EXPECT_EQ(row.detail, dlModule);
  // Module stays null, yet the row reports the module's handle and file name, so these accessors
  // do not rely on that pointer.
  EXPECT_EQ(row.module, nullptr);
  EXPECT_EQ(row.moduleHandle(), program->handle());
  EXPECT_EQ(row.moduleFileName(), program->fileName());
  EXPECT_TRUE(row.procedureName.empty());
  // A row in no module reports handle 0.
  EXPECT_EQ((*list)[0].moduleHandle(), 0u);
  EXPECT_EQ((*list)[0].exceptionAddress, 1);
}

// Rows made by hand for the post-processing and the texts.
struct RowSpec {
  std::uintptr_t address;
  TZentraModuleInfo* module;
  TDetailLevel detail;
  bool exceptionAddress = false;
};

TZentraStackList listOf(const std::vector<RowSpec>& specs) {
  TZentraStackList list;
  for (const RowSpec& spec : specs) {
    auto row = std::make_unique<TStackRow>();
    row->address = spec.address;
    row->module = spec.module;
    row->detail = spec.detail;
    // The row stores the flag as an integer, 1 or 0.
    row->exceptionAddress = spec.exceptionAddress ? 1 : 0;
    list.add(std::move(row));
  }
  return list;
}

TEST(DemoteDuplicateRows, HidesOneOfTwoCloseRowsWithOneAddress) {
  // Module a holds this test program's code, module b the library providing strlen; the checks
  // below require them to differ.
  TZentraModuleInfo* a = processModules().LookupModuleOfAddress(zlReturnHere());
  TZentraModuleInfo* b =
      processModules().LookupModuleOfAddress(reinterpret_cast<std::uintptr_t>(&std::strlen));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  struct Case {
    const char* name;
    std::vector<RowSpec> rows;
    std::size_t firstOfScan;
    std::vector<TDetailLevel> expected;
  };
  // A later row with the same address and module, at most two counted rows after an earlier one,
  // demotes the earlier one to dlNone; rows of other modules and module rows are not counted in
  // between.
  const Case cases[] = {
      {"adjacent", {{1, a, dlLine}, {1, a, dlUnit}}, 0, {dlNone, dlUnit}},
      {"one row between",
       {{1, a, dlLine}, {2, a, dlLine}, {1, a, dlLine}},
       0,
       {dlNone, dlLine, dlLine}},
      {"two rows between",
       {{1, a, dlLine}, {2, a, dlLine}, {3, a, dlLine}, {1, a, dlLine}},
       0,
       {dlLine, dlLine, dlLine, dlLine}},
      {"rows of other modules and module rows do not count",
       {{1, a, dlLine}, {2, b, dlLine}, {3, a, dlModule}, {4, b, dlProcedure}, {1, a, dlLine}},
       0,
       {dlNone, dlLine, dlModule, dlProcedure, dlLine}},
      {"same address in another module", {{1, a, dlLine}, {1, b, dlLine}}, 0, {dlLine, dlLine}},
      {"module rows are never demoted", {{1, a, dlModule}, {1, a, dlLine}}, 0, {dlModule, dlLine}},
      {"three in a row",
       {{1, a, dlLine}, {1, a, dlLine}, {1, a, dlLine}},
       0,
       {dlNone, dlNone, dlLine}},
      {"rows of an earlier scan stay",
       {{1, a, dlLine}, {1, a, dlLine}, {1, a, dlLine}},
       1,
       {dlLine, dlNone, dlLine}},
      {"the exception row stays and hides its twin",
       {{1, a, dlLine, true}, {2, a, dlLine}, {1, a, dlLine}},
       0,
       {dlLine, dlLine, dlNone}},
  };
  // Further cases: module rows are never demoted, rows before firstOfScan stay, and an exception
  // row stays while its later twin is demoted instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZentraStackList list = listOf(c.rows);
    // firstOfScan is the index where the latest scan's rows begin; rows before it are left alone.
    demoteDuplicateRows(list, c.firstOfScan);
    std::vector<TDetailLevel> details;
    for (std::size_t i = 0; i < list.size(); ++i) {
      details.push_back(list[i].detail);
    }
    EXPECT_THAT(details, ElementsAreArray(c.expected));
  }
}

TEST(StackRowCells, AddressModuleNamesAndLine) {
  TZentraModuleInfo* program = processModules().LookupModuleOfAddress(zlReturnHere());
  ASSERT_NE(program, nullptr);
  TStackRow row;
  row.address = 0x5A3F10;
  row.module = program;
  row.detail = dlLine;
  row.unitName = "main_window.cpp";
  row.className = "MainWindow";
  row.procedureName = "include";
  row.line = 128;
  row.linesFromProcedureStart = 7;
  // The module cell shows only the part of the module's path after its last slash.
  const std::string fileName = program->fileName().substr(program->fileName().rfind('/') + 1);

  TStackRowCells cells = stackRowCells(row);
  // The address is sixteen upper-case hex digits, padded with zeros.
  EXPECT_EQ(cells.address, "00000000005A3F10");
  EXPECT_EQ(cells.module, fileName);
  EXPECT_EQ(cells.unit, "main_window.cpp");
  EXPECT_EQ(cells.className, "MainWindow");
  EXPECT_EQ(cells.procedure, "include");
  // The line cell is the line number followed by the lines from procedure start in brackets.
  EXPECT_EQ(cells.line, "128[7]");

  // At dlNone the module cell is empty although the row still points at a module.
  row.detail = dlNone;
  row.line = 0;
  cells = stackRowCells(row);
  EXPECT_EQ(cells.module, "");
  EXPECT_EQ(cells.line, "");
}

TEST(InternalErrorStackText, OneLinePerRowIndentedAfterTheFirst) {
  PreparedStack stack(1);
  ASSERT_TRUE(stack.valid());
  const std::uintptr_t genuine = zlReturnHere();
  stack.put(0, genuine);
  const TStackScanParams params = stack.params();
  // Only stackLow and stackHigh are passed: the text comes from a scan of that range.
  const std::string text =
      internalErrorStackText(processModules(), params.stackLow, params.stackHigh);

  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  char call[32];
  // The second line must show the call site, return address minus 5, in the same 16-digit form.
  std::snprintf(call, sizeof(call), "%016llX", static_cast<unsigned long long>(genuine - 5));
  // Each line is numbered from 00 and shows $ with the row's address, a bracketed 16-digit value,
  // the module path, unit, an empty class, procedure and line[lines from start], ending in CR;
  // lines after the first are indented by twelve spaces.
  EXPECT_THAT(
      lines,
      ElementsAre(MatchesRegex("00 \\$[0-9A-F]{16} - \\[[0-9A-F]{16}\\] /.+ - "
                               "call_stack_test\\.cpp -  - zlReturnHere - [0-9]+\\[0\\]\r"),
                  MatchesRegex(std::string(12, ' ') + "01 \\$" + call +
                               " - \\[[0-9A-F]{16}\\] /.+ - call_stack_test\\.cpp - "
                               " - threeReturnAddresses|.*TestBody.* - [0-9]+\\[[0-9]+\\]\r")));
}

TEST(CallStackIdentity, ChecksumOfClassAndLinesOfTheFirstThread) {
  // 0x31C3 is the standard check value of CRC-16/XMODEM for "123456789".
  EXPECT_EQ(crc16Xmodem("123456789"), 0x31C3);
  // With no rows the identity is only the checksum of the class text, as four upper-case hex
  // digits.
  EXPECT_EQ(callStackIdentity("123456789", TZentraStackList()), "31C3");

  auto lineRow = [](std::uint32_t thread, std::uint32_t fromStart, std::int32_t line) {
    auto row = std::make_unique<TStackRow>();
    row->detail = dlLine;
    row->threadId = thread;
    row->unitName = "u.cpp";
    row->className = "C";
    row->procedureName = "p";
    row->line = line;
    row->linesFromProcedureStart = fromStart;
    return row;
  };
  TZentraStackList stack;
  stack.add(lineRow(5, 3, 40));
  auto procedureRow = lineRow(5, 9, 0);
  // A procedure row of the first thread: it is not a line row and adds nothing to the checksum.
  procedureRow->detail = dlProcedure;
  stack.add(std::move(procedureRow));
  stack.add(lineRow(6, 4, 10));  // another thread
  for (const char* reporterClass : {"zentralog", "zentralog::TZentraLog"}) {
    auto reporterRow = lineRow(5, 7, 20);
    reporterRow->className = reporterClass;
    stack.add(std::move(reporterRow));
  }
  char expected[5];
  std::snprintf(expected, sizeof(expected), "%04X", crc16Xmodem("EFoou.cppCp3"));
  EXPECT_EQ(callStackIdentity("EFoo", stack), expected);

  // The same lines from procedure start further down the unit: the same identity.
  TZentraStackList moved;
  moved.add(lineRow(5, 3, 90));
  EXPECT_EQ(callStackIdentity("EFoo", moved), expected);
  EXPECT_NE(callStackIdentity("EBar", moved), expected);
}

TEST(CallStackIdentity, SameLinesGiveTheSameIdentityUntilTheClassChanges) {
  // A scan also finds stale return addresses that earlier calls left in the frames, so the
  // two compared stacks must follow the same calls: the first round only prepares them.
  std::vector<std::string> identities;
  for (int round = 0; round < 3; ++round) {
    ChainCapture capture;
    zlChainA(capture);
    ASSERT_TRUE(capture.stack);
    // Both classes are hashed from the same stack, so within a pair only the class text differs.
    identities.push_back(callStackIdentity("EDatabaseError", *capture.stack));
    identities.push_back(callStackIdentity("EAccessViolation", *capture.stack));
  }
  // Round 0 only prepares the frames; rounds 1 and 2 must agree for each class (indices 2 and 4, 3
  // and 5), while the two classes differ.
  EXPECT_EQ(identities[2], identities[4]);
  EXPECT_EQ(identities[3], identities[5]);
  EXPECT_NE(identities[2], identities[3]);
}

}  // namespace
}  // namespace zentralog
