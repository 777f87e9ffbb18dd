// Import slots of this test program, read from its dynamic section.
#include "platform/import_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "platform/loaded_modules.h"

namespace {

std::uintptr_t mainProgramHandle() {
  for (const platform::LoadedModule& module : platform::enumerateLoadedModules()) {
    if (module.isMainProgram) {
      return module.handle;
    }
  }
  return 0;
}

TEST(ImportSlots, ListsVersionedSlotsOfTheMainProgram) {
  EXPECT_GT(getpid(), 0);  // makes the program import getpid
  std::vector<platform::ImportSlot> slots;
  ASSERT_TRUE(platform::enumerateImportSlots(mainProgramHandle(), slots));
  const auto getpidSlot = std::find_if(
      slots.begin(), slots.end(), [](const auto& slot) { return slot.symbolName == "getpid"; });
  ASSERT_NE(getpidSlot, slots.end());
  EXPECT_EQ(getpidSlot->versionFile, "libc.so.6");
  // Once called, the slot holds the library's own export.
  EXPECT_EQ(*reinterpret_cast<void* const*>(getpidSlot->address),
            platform::findExport("libc.so.6", "getpid"));
}

TEST(ImportSlots, FilterListsOnlyTheNamedSymbols) {
  EXPECT_GT(getpid(), 0);
  const std::string_view names[] = {"getpid", "noSuchImportAnywhere"};
  std::vector<platform::ImportSlot> slots;
  ASSERT_TRUE(platform::enumerateImportSlots(
      mainProgramHandle(), slots, {platform::SlotKinds::kImportsAndSymbolPointers, names}));
  ASSERT_FALSE(slots.empty());
  for (const platform::ImportSlot& slot : slots) {
    EXPECT_EQ(slot.symbolName, "getpid");
  }
}

TEST(ImportSlots, AnswersNothingForUnknownModulesAndSymbols) {
  std::vector<platform::ImportSlot> slots;
  EXPECT_FALSE(platform::enumerateImportSlots(0x1000, slots));
  EXPECT_TRUE(slots.empty());
  EXPECT_EQ(platform::findExport("libnot-loaded-here.so.1", "getpid"), nullptr);
  EXPECT_EQ(platform::findExport("libc.so.6", "noSuchExportAnywhere"), nullptr);
  EXPECT_NE(platform::findExport("/lib/x86_64-linux-gnu/libc.so.6", "getpid"), nullptr);
  EXPECT_EQ(platform::findGlobalExport("noSuchExportAnywhere"), nullptr);
}

// The global scope binds an unversioned lookup as an import of the program would be bound.
TEST(ImportSlots, GlobalExportIsTheLibrarysOwn) {
  EXPECT_EQ(platform::findGlobalExport("getpid"), platform::findExport("libc.so.6", "getpid"));
}

}  // namespace
