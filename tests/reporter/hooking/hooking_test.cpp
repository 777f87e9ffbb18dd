// The hooking primitives on live code: memory patches, virtual-method slots, import slots
// of this test program, and splicing procedures with awkward first instructions.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/import_slots.h"
#include "platform/loaded_modules.h"
#include "platform/memory_protection.h"
#include "platform/memory_regions.h"
#include "reporter/hooking/hooking.h"
#include "reporter/hooking/hooking_exceptions.h"
#include "reporter/hooking/import_hooks.h"
#include "reporter/hooking/patch_memory.h"
#include "reporter/hooking/procedure_splice.h"
#include "reporter/x86/import_jump.h"

// Procedures whose first instructions the splice must relocate.
extern "C" {
int spliceZeroFlagBranch();                        // jz out of the covered bytes: 1 taken, 2 not
int spliceCountBranch(long, long, long, long);     // jrcxz on the fourth argument: 1 when 0
int callWithZeroFlag(void* procedure, int value);  // ZF = (value == 0), then jumps
long spliceRipLoad();                              // loads a quadword RIP-relative
int spliceRelativeCall();                          // calls a helper returning 7, adds 1
int spliceStubTarget();                            // returns 5
int spliceLongEntry();                             // 17 bytes of arithmetic, returns 15
}

asm(R"(
  .pushsection .text
  .intel_syntax noprefix
  .globl spliceZeroFlagBranch
  .type spliceZeroFlagBranch, @function
spliceZeroFlagBranch:
  jz 1f
  mov eax, 2
  ret
1:
  mov eax, 1
  ret
  .globl spliceCountBranch
  .type spliceCountBranch, @function
spliceCountBranch:
  jrcxz 1f
  mov eax, 2
  ret
1:
  mov eax, 1
  ret
  .globl callWithZeroFlag
  .type callWithZeroFlag, @function
callWithZeroFlag:
  mov rax, rdi
  test esi, esi
  jmp rax
  .globl spliceRipLoad
  .type spliceRipLoad, @function
spliceRipLoad:
  mov rax, qword ptr [rip + spliceRipValue]
  ret
  .globl spliceRelativeCall
  .type spliceRelativeCall, @function
spliceRelativeCall:
  call spliceSevenHelper
  add eax, 1
  ret
spliceSevenHelper:
  mov eax, 7
  ret
  .globl spliceStubTarget
  .type spliceStubTarget, @function
spliceStubTarget:
  mov eax, 5
  ret
  .globl spliceLongEntry
  .type spliceLongEntry, @function
spliceLongEntry:
  mov eax, 1
  add eax, 2
  add eax, 3
  add eax, 4
  add eax, 5
  ret
  .att_syntax prefix
  .popsection
  .pushsection .data
spliceRipValue:
  .quad 0x1122334455667788
  .popsection
)");

// Outside the anonymous namespace, so the compiler cannot prove that no other class
// overrides sides() and must call it through the table.
struct Shape {
  virtual ~Shape() = default;
  virtual int sides() const;
};
int Shape::sides() const {
  return 3;
}

namespace {

using zentralog::EHookingError;
using zentralog::EProcNull;

extern "C" int replacement() {
  return 99;
}
extern "C" pid_t fakeGetpid() {
  return 4242;
}
extern "C" int hookedSides(const Shape*) {
  return 40;
}
extern "C" int otherSides(const Shape*) {
  return 50;
}

// The empty asm hides the object's type, so the call goes through the table.
__attribute__((noinline)) int callSides(const Shape& shape) {
  const Shape* opaque = &shape;
  asm volatile("" : "+r"(opaque));
  return opaque->sides();
}

__attribute__((noinline)) pid_t callGetpid() {
  return getpid();
}
// Called nowhere before its hook: under lazy binding its slot still leads to the resolver.
__attribute__((noinline)) pid_t callGetppid() {
  return getppid();
}

std::vector<std::uint8_t> bytesAt(const void* address, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(address);
  return {bytes, bytes + size};
}

std::uintptr_t mainProgramHandle() {
  for (const platform::LoadedModule& module : platform::enumerateLoadedModules()) {
    if (module.isMainProgram) {
      return module.handle;
    }
  }
  return 0;
}

std::vector<std::uintptr_t> getpidSlotValues() {
  std::vector<platform::ImportSlot> slots;
  platform::enumerateImportSlots(mainProgramHandle(), slots);
  std::vector<std::uintptr_t> values;
  for (const platform::ImportSlot& slot : slots) {
    if (slot.symbolName == "getpid") {
      values.push_back(*reinterpret_cast<const std::uintptr_t*>(slot.address));
    }
  }
  return values;
}

TEST(PatchMemory, WritesReadOnlyPagesAndRestoresTheirProtection) {
  void* page = mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  // The range crosses into a second page of other rights.
  ASSERT_EQ(mprotect(static_cast<char*>(page) + 4096, 4096, PROT_READ | PROT_EXEC), 0);
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(zentralog::PatchMemory(static_cast<char*>(page) + 4092, bytes, sizeof bytes));
  EXPECT_EQ(bytesAt(static_cast<char*>(page) + 4092, 8), bytesAt(bytes, 8));
  platform::MemoryAccess first;
  platform::MemoryAccess second;
  ASSERT_TRUE(platform::queryMemoryAccess(reinterpret_cast<std::uintptr_t>(page), first));
  ASSERT_TRUE(platform::queryMemoryAccess(reinterpret_cast<std::uintptr_t>(page) + 4096, second));
  EXPECT_TRUE(first.read && !first.write && !first.execute);
  EXPECT_TRUE(second.read && !second.write && second.execute);
  munmap(page, 8192);
  EXPECT_FALSE(zentralog::PatchMemory(page, bytes, sizeof bytes));
}

TEST(PatchMemory, EncodesNearAndFarJumps) {
  std::uint8_t code[14];
  ASSERT_EQ(zentralog::EncodeJump(0x1000, 0x2000, code), 5u);
  EXPECT_EQ(bytesAt(code, 5), (std::vector<std::uint8_t>{0xE9, 0xFB, 0x0F, 0, 0}));
  ASSERT_EQ(zentralog::EncodeJump(0x2000, 0x1000, code), 5u);
  EXPECT_EQ(bytesAt(code, 5), (std::vector<std::uint8_t>{0xE9, 0xFB, 0xEF, 0xFF, 0xFF}));
  ASSERT_EQ(zentralog::EncodeJump(0x1000, 0x123456789000, code), 14u);
  EXPECT_EQ(bytesAt(code, 14), (std::vector<std::uint8_t>{0xFF, 0x25, 0, 0, 0, 0, 0x00, 0x90, 0x78,
                                                          0x56, 0x34, 0x12, 0, 0}));
}

TEST(HookVirtualSlot, KeepsTheFirstPreviousMethodAndOneRecord) {
  Shape shape;
  void** vmt = *reinterpret_cast<void***>(&shape);
  // Slot 0 and 1 are the destructors; sides() follows them.
  const int slot = 2;
  void* original = vmt[slot];
  const std::size_t recordsBefore = zentralog::hookingLists()->methods->count();

  EXPECT_EQ(zentralog::HookVirtualSlot(vmt, slot, reinterpret_cast<void*>(&hookedSides)), original);
  EXPECT_EQ(zentralog::HookVirtualSlot(vmt, slot, reinterpret_cast<void*>(&hookedSides)), original);
  EXPECT_EQ(zentralog::hookingLists()->methods->count(), recordsBefore + 1);
  EXPECT_EQ(callSides(shape), 40);

  EXPECT_TRUE(zentralog::UnhookVirtualSlot(vmt, slot));
  EXPECT_EQ(vmt[slot], original);
  EXPECT_EQ(callSides(shape), 3);
  EXPECT_FALSE(zentralog::UnhookVirtualSlot(vmt, slot));
  EXPECT_EQ(zentralog::hookingLists()->methods->count(), recordsBefore);
}

TEST(HookVirtualSlot, WritesTablesBuiltAtRunTime) {
  void* table[2] = {reinterpret_cast<void*>(&hookedSides), nullptr};
  zentralog::THookedMethodsList list;
  EXPECT_EQ(list.hook(table, 0, reinterpret_cast<void*>(&otherSides)),
            reinterpret_cast<void*>(&hookedSides));
  EXPECT_EQ(table[0], reinterpret_cast<void*>(&otherSides));
  {
    zentralog::THookedMethodsList restoring;
    restoring.hook(table, 1, reinterpret_cast<void*>(&otherSides));
  }
  EXPECT_EQ(table[1], nullptr);  // destroying a list writes its records back
}

TEST(HookImport, RedirectsThisModulesCallsUntilRestored) {
  const std::uintptr_t handle = mainProgramHandle();
  ASSERT_NE(handle, 0u);
  const pid_t pid = callGetpid();  // also resolves a lazily bound slot
  void* real = platform::findExport("libc.so.6", "getpid");
  ASSERT_NE(real, nullptr);
  const std::vector<std::uintptr_t> before = getpidSlotValues();
  ASSERT_FALSE(before.empty());

  EXPECT_EQ(zentralog::HookImport(handle, "libc.so.6", real, /*noRecord=*/true, /*noError=*/false,
                                  "libc.so.6.getpid", reinterpret_cast<void*>(&fakeGetpid)),
            real);
  EXPECT_EQ(callGetpid(), 4242);
  for (const std::uintptr_t value : getpidSlotValues()) {
    EXPECT_EQ(value, reinterpret_cast<std::uintptr_t>(&fakeGetpid));
  }

  EXPECT_EQ(zentralog::HookImport(handle, "libc.so.6", reinterpret_cast<void*>(&fakeGetpid),
                                  /*noRecord=*/true, /*noError=*/false, "", real),
            reinterpret_cast<void*>(&fakeGetpid));
  EXPECT_EQ(callGetpid(), pid);
  EXPECT_EQ(getpidSlotValues(), before);
}

TEST(HookImport, FindsSlotsThatLazyBindingHasNotResolved) {
  void* real = platform::findExport("libc.so.6", "getppid");
  ASSERT_NE(real, nullptr);
  ASSERT_EQ(zentralog::HookImport(mainProgramHandle(), "libc.so.6", real, true, false,
                                  "libc.so.6.getppid", reinterpret_cast<void*>(&fakeGetpid)),
            real);
  EXPECT_EQ(callGetppid(), 4242);
  zentralog::HookImport(mainProgramHandle(), "libc.so.6", reinterpret_cast<void*>(&fakeGetpid),
                        true, false, "", real);
  EXPECT_EQ(callGetppid(), getppid());
}

TEST(HookImport, ReportsProceduresTheModuleDoesNotImport) {
  const std::uintptr_t handle = mainProgramHandle();
  void* notImported = platform::findExport("libc.so.6", "strfry");
  ASSERT_NE(notImported, nullptr);
  const auto hook = [&](bool noError) {
    return zentralog::HookImport(handle, "libc.so.6", notImported, true, noError,
                                 "libc.so.6.strfry", reinterpret_cast<void*>(&replacement));
  };
  EXPECT_THROW(hook(false), EHookingError);
  EXPECT_EQ(hook(true), nullptr);
  try {
    hook(false);
  } catch (const EHookingError& error) {
    EXPECT_STREQ(error.what(), "Cannot hook the procedure \"libc.so.6.strfry\".");
  }
  EXPECT_THROW(zentralog::HookImport(handle, "libc.so.6", nullptr, true, true, "libc.so.6.x",
                                     reinterpret_cast<void*>(&replacement)),
               EProcNull);
  // A handle that no loaded module has.
  EXPECT_THROW(zentralog::HookImport(0x1000, "libc.so.6", notImported, true, false, "x.y",
                                     reinterpret_cast<void*>(&replacement)),
               EHookingError);
  EXPECT_EQ(zentralog::HookImport(0x1000, "libc.so.6", notImported, true, true, "x.y",
                                  reinterpret_cast<void*>(&replacement)),
            nullptr);
}

TEST(HookImport, HooksListedModulesByFileName) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string path(self, static_cast<size_t>(n));
  const pid_t pid = callGetpid();
  void* previous = nullptr;
  ASSERT_TRUE(zentralog::HookImportInModules({"not-loaded.so", path}, "libc.so.6", false, previous,
                                             reinterpret_cast<void*>(&fakeGetpid), "getpid"));
  EXPECT_EQ(previous, platform::findExport("libc.so.6", "getpid"));
  EXPECT_EQ(callGetpid(), 4242);
  zentralog::HookImport(mainProgramHandle(), "libc.so.6", reinterpret_cast<void*>(&fakeGetpid),
                        true, false, "", previous);
  EXPECT_EQ(callGetpid(), pid);
  EXPECT_FALSE(zentralog::HookImportInModules({"not-loaded.so"}, "libc.so.6", false, previous,
                                              reinterpret_cast<void*>(&fakeGetpid), "getpid"));
}

TEST(SpliceProcedure, ShortBranchLeavingTheCoveredBytesStillReachesItsTarget) {
  struct Case {
    const char* name;
    void* procedure;
    int (*callTaken)(void*);
    int (*callNotTaken)(void*);
  };
  const Case cases[] = {
      {"jz", reinterpret_cast<void*>(&spliceZeroFlagBranch),
       [](void* p) { return callWithZeroFlag(p, 0); },
       [](void* p) { return callWithZeroFlag(p, 1); }},
      {"jrcxz", reinterpret_cast<void*>(&spliceCountBranch),
       [](void* p) { return reinterpret_cast<int (*)(long, long, long, long)>(p)(0, 0, 0, 0); },
       [](void* p) { return reinterpret_cast<int (*)(long, long, long, long)>(p)(0, 0, 0, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> entry = bytesAt(c.procedure, 16);
    void* trampoline =
        zentralog::SpliceProcedure(c.procedure, reinterpret_cast<void*>(&replacement), c.name);
    ASSERT_NE(trampoline, nullptr);
    EXPECT_EQ(c.callTaken(c.procedure), 99);
    EXPECT_EQ(c.callTaken(trampoline), 1);
    EXPECT_EQ(c.callNotTaken(trampoline), 2);
    EXPECT_EQ(
        zentralog::SpliceProcedure(c.procedure, reinterpret_cast<void*>(&replacement), c.name),
        trampoline);
    EXPECT_TRUE(zentralog::UnspliceProcedure(c.procedure));
    EXPECT_EQ(bytesAt(c.procedure, 16), entry);
    EXPECT_EQ(c.callTaken(c.procedure), 1);
    EXPECT_FALSE(zentralog::UnspliceProcedure(c.procedure));
  }
}

TEST(SpliceProcedure, RelocatesRipRelativeOperandsAndCalls) {
  auto* load = reinterpret_cast<long (*)()>(
      zentralog::SpliceProcedure(reinterpret_cast<void*>(&spliceRipLoad),
                                 reinterpret_cast<void*>(&replacement), "spliceRipLoad"));
  EXPECT_EQ(load(), 0x1122334455667788);
  EXPECT_EQ(spliceRipLoad(), 99);
  auto* call = reinterpret_cast<int (*)()>(
      zentralog::SpliceProcedure(reinterpret_cast<void*>(&spliceRelativeCall),
                                 reinterpret_cast<void*>(&replacement), "spliceRelativeCall"));
  EXPECT_EQ(call(), 8);
  EXPECT_TRUE(zentralog::UnspliceProcedure(reinterpret_cast<void*>(&spliceRipLoad)));
  EXPECT_TRUE(zentralog::UnspliceProcedure(reinterpret_cast<void*>(&spliceRelativeCall)));
  EXPECT_EQ(spliceRipLoad(), 0x1122334455667788);
  EXPECT_EQ(spliceRelativeCall(), 8);
}

// A replacement more than 2 GiB away takes the 14-byte absolute jump, so the splice
// covers more instructions.
TEST(SpliceProcedure, ReachesFarReplacementsWithAnAbsoluteJump) {
  const auto entry = reinterpret_cast<std::uintptr_t>(&spliceLongEntry);
  void* far = nullptr;
  for (std::uintptr_t hint = 0x7E0000000000; hint > 0x100000000000 && far == nullptr;
       hint -= 0x10000000000) {
    void* page = mmap(reinterpret_cast<void*>(hint), 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(page);
    const std::uintptr_t distance = address > entry ? address - entry : entry - address;
    if (page != MAP_FAILED && distance > 0x100000000) {
      far = page;
    } else if (page != MAP_FAILED) {
      munmap(page, 4096);
    }
  }
  ASSERT_NE(far, nullptr);
  const std::uint8_t returns77[] = {0xB8, 77, 0, 0, 0, 0xC3};
  std::memcpy(far, returns77, sizeof returns77);
  const std::vector<std::uint8_t> before =
      bytesAt(reinterpret_cast<const void*>(&spliceLongEntry), 18);

  auto* trampoline = reinterpret_cast<int (*)()>(
      zentralog::SpliceProcedure(reinterpret_cast<void*>(&spliceLongEntry), far, "far"));
  EXPECT_EQ(bytesAt(reinterpret_cast<const void*>(&spliceLongEntry), 2),
            (std::vector<std::uint8_t>{0xFF, 0x25}));
  EXPECT_EQ(spliceLongEntry(), 77);
  EXPECT_EQ(trampoline(), 15);
  // The patched entry now reads like an import stub; it is still the spliced procedure.
  EXPECT_EQ(reinterpret_cast<void*>(trampoline),
            zentralog::SpliceProcedure(reinterpret_cast<void*>(&spliceLongEntry), far, "far"));
  EXPECT_TRUE(zentralog::UnspliceProcedure(reinterpret_cast<void*>(&spliceLongEntry)));
  EXPECT_EQ(bytesAt(reinterpret_cast<const void*>(&spliceLongEntry), 18), before);
  munmap(far, 4096);
}

TEST(HookingExceptions, FormatTheirMessages) {
  EXPECT_STREQ(EProcNull("libc.so.6.puts").what(),
               "Cannot hook a null procedure (\"libc.so.6.puts\").");
  EXPECT_STREQ(EHookingError("Run").what(), "Cannot hook the procedure \"Run\".");
  EXPECT_STREQ(zentralog::ESharedArea("/usr/lib/libx.so").what(),
               "Cannot hook the module \"/usr/lib/libx.so\" located into the shared-area.");
}

TEST(SpliceProcedure, RaisesForNilAndUnreadableProcedures) {
  EXPECT_THROW(zentralog::SpliceProcedure(nullptr, reinterpret_cast<void*>(&replacement), "nil"),
               EProcNull);
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  try {
    zentralog::SpliceProcedure(page, reinterpret_cast<void*>(&replacement), "Locked");
    ADD_FAILURE() << "no exception";
  } catch (const EHookingError& error) {
    EXPECT_STREQ(error.what(), "Cannot hook the procedure \"Locked\".");
  }
  munmap(page, 4096);
}

// Import stubs of the shapes linkers write, each leading through an 8-byte slot to
// spliceStubTarget.
TEST(SpliceProcedure, SplicesTheProcedureBehindAnImportStub) {
  const std::vector<std::vector<std::uint8_t>> forms = {
      {0xFF, 0x25},
      {0xF2, 0xFF, 0x25},
      {0xF3, 0x0F, 0x1E, 0xFA, 0xFF, 0x25},
      {0xF3, 0x0F, 0x1E, 0xFA, 0xF2, 0xFF, 0x25},
  };
  const auto target = reinterpret_cast<std::uintptr_t>(&spliceStubTarget);
  auto* stub = static_cast<std::uint8_t*>(platform::allocateNearMemory(target, 64));
  ASSERT_NE(stub, nullptr);
  for (const std::vector<std::uint8_t>& form : forms) {
    SCOPED_TRACE(testing::PrintToString(form));
    // The slot sits 16 bytes behind the end of the jump.
    std::memset(stub, 0xCC, 64);
    std::memcpy(stub, form.data(), form.size());
    const std::int32_t displacement = 16;
    std::memcpy(stub + form.size(), &displacement, 4);
    std::memcpy(stub + form.size() + 4 + 16, &target, 8);
    const std::vector<std::uint8_t> stubBytes = bytesAt(stub, 64);

    EXPECT_EQ(zentralog::ResolveImportJump(reinterpret_cast<std::uintptr_t>(stub)), target);
    auto* trampoline = reinterpret_cast<int (*)()>(zentralog::SpliceProcedure(
        stub, reinterpret_cast<void*>(&replacement), "spliceStubTarget"));
    EXPECT_EQ(spliceStubTarget(), 99);
    EXPECT_EQ(trampoline(), 5);
    EXPECT_EQ(bytesAt(stub, 64), stubBytes);
    EXPECT_TRUE(zentralog::UnspliceProcedure(stub));
    EXPECT_EQ(spliceStubTarget(), 5);
  }
  platform::freeNearMemory(stub, 64);
}

TEST(ResolveImportJump, LeavesOtherCodeAndUnreadableMemoryAlone) {
  const auto code = reinterpret_cast<std::uintptr_t>(&spliceStubTarget);
  EXPECT_EQ(zentralog::ResolveImportJump(code), code);
  EXPECT_EQ(zentralog::ResolveImportJump(0x10), 0x10u);
  // The 32-bit form names its slot by absolute address, so slot and stub sit low.
  auto* low = static_cast<std::uint8_t*>(
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
  ASSERT_NE(low, MAP_FAILED);
  const auto slot = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(low + 64));
  const std::uint32_t value = 0x00401234;
  std::memcpy(low + 64, &value, 4);
  low[0] = 0xFF;
  low[1] = 0x25;
  std::memcpy(low + 2, &slot, 4);
  EXPECT_EQ(
      zentralog::ResolveImportJump(reinterpret_cast<std::uintptr_t>(low), zentralog::X86Mode::k32),
      0x00401234u);
  const std::uint32_t unreadable = 0x10;
  std::memcpy(low + 2, &unreadable, 4);
  EXPECT_EQ(
      zentralog::ResolveImportJump(reinterpret_cast<std::uintptr_t>(low), zentralog::X86Mode::k32),
      reinterpret_cast<std::uintptr_t>(low));
  munmap(low, 4096);
}

// Finalisation ends the hooking lists for the whole process, so it runs in a child. The
// child reports each failed check as one bit of its exit code.
TEST(FinalizeHooking, RestoresEverySlotAndEntry) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    Shape shape;
    void** vmt = *reinterpret_cast<void***>(&shape);
    void* method = vmt[2];
    const pid_t pid = callGetpid();
    const std::vector<std::uintptr_t> slots = getpidSlotValues();
    const std::vector<std::uint8_t> entry = bytesAt(reinterpret_cast<void*>(&spliceRipLoad), 16);
    const std::vector<std::uint8_t> second =
        bytesAt(reinterpret_cast<void*>(&spliceStubTarget), 16);
    try {
      zentralog::HookVirtualSlot(vmt, 2, reinterpret_cast<void*>(&hookedSides));
      zentralog::HookImport(mainProgramHandle(), "libc.so.6",
                            platform::findExport("libc.so.6", "getpid"), false, false,
                            "libc.so.6.getpid", reinterpret_cast<void*>(&fakeGetpid));
      zentralog::SpliceProcedure(reinterpret_cast<void*>(&spliceRipLoad),
                                 reinterpret_cast<void*>(&replacement), "a");
      zentralog::SpliceProcedure(reinterpret_cast<void*>(&spliceStubTarget),
                                 reinterpret_cast<void*>(&spliceRipLoad), "b");
    } catch (const std::exception&) {
      _exit(64);
    }
    failures |= callGetpid() == 4242 && callSides(shape) == 40 && spliceRipLoad() == 99 ? 0 : 1;
    zentralog::FinalizeHooking();
    failures |= vmt[2] == method ? 0 : 2;
    failures |= getpidSlotValues() == slots && callGetpid() == pid ? 0 : 4;
    failures |= bytesAt(reinterpret_cast<void*>(&spliceRipLoad), 16) == entry ? 0 : 8;
    failures |= bytesAt(reinterpret_cast<void*>(&spliceStubTarget), 16) == second ? 0 : 8;
    failures |= zentralog::HookVirtualSlot(vmt, 2, reinterpret_cast<void*>(&hookedSides)) == nullptr
                    ? 0
                    : 16;
    failures |= vmt[2] == method && zentralog::hookingLists() == nullptr ? 0 : 32;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
