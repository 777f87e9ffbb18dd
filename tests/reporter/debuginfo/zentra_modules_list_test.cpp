// Module records of loaded libraries: created on lookup, sorted by handle, dropped when the
// library is unloaded or its file changes.
#include "reporter/debuginfo/zentra_modules_list.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

TEST(TZentraModulesList, RecordsFollowLoadingAndFileChanges) {
  const zltest::ScopedTempFolder folder("zl_modules");
  const std::filesystem::path library = folder / "libcopy.so";
  // A private copy lets the test unload the library and move its file time without touching the
  // built module.
  std::filesystem::copy_file(PLAIN_MODULE, library);
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // An address inside the library's code, used to find its record.
  const auto entry = reinterpret_cast<std::uintptr_t>(dlsym(handle, "zlPlainModuleFunction"));

  TZentraModulesList modules;
  // No enumeration has run yet, so the record is made on this lookup.
  TZentraModuleInfo* record = modules.LookupModuleOfAddress(entry);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fileName(), library.string());
  EXPECT_EQ(record->moduleType(), mtLibrary);
  EXPECT_EQ(record->size(), std::filesystem::file_size(library));
  EXPECT_FALSE(record->functions().empty());
  EXPECT_EQ(modules.LookupModule(record->handle()), record);
  // Only an exact handle finds a record by handle.
  EXPECT_EQ(modules.LookupModule(record->handle() + 1), nullptr);

  modules.EnumerateModules();
  // Handles strictly increase, so enumeration leaves no duplicate records.
  ASSERT_GE(modules.size(), 3u);
  for (std::size_t i = 1; i < modules.size(); ++i) {
    EXPECT_LT(modules[i - 1].handle(), modules[i].handle());
  }
  // Enumeration keeps the record made before it, so the pointer stays the same.
  EXPECT_EQ(modules.LookupModuleOfAddress(entry), record);

  // A newer file: the record is made again from it.
  std::filesystem::last_write_time(
      library, std::filesystem::last_write_time(library) + std::chrono::hours(1));
  // The file is now an hour newer than the record, so the record is dropped and the next lookup
  // makes it again.
  modules.dropStaleModules();
  TZentraModuleInfo* renewed = modules.LookupModuleOfAddress(entry);
  ASSERT_NE(renewed, nullptr);
  EXPECT_TRUE(renewed->fileUnchanged());

  // Once the library is unloaded, dropping stale records removes it and its address maps to no
  // module.
  dlclose(handle);
  modules.dropStaleModules();
  EXPECT_EQ(modules.LookupModuleOfAddress(entry), nullptr);
}

}  // namespace
}  // namespace zentralog
