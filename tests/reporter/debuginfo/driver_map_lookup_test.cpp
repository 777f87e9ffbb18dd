// The driver library is described through the map file that ships next to it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/debug_info_map.h"
#include "reporter/debuginfo/locate_address.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"

namespace zentralog {
namespace {

TEST(DriverMapLookup, EntryPointHasFileAndLine) {
  void* library = dlopen(DRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto entry = reinterpret_cast<std::uintptr_t>(dlsym(library, "getSQLDriverINTERBASE"));
  ASSERT_NE(entry, 0u);

  TZentraModulesList modules;
  TCodeLocation location;
  // Looks up a byte four past the exported entry, so the address lies inside the function. The
  // lazy lookup may open a source beside the module file.
  LocateAddressLazy(modules, entry + 4, location);
  ASSERT_NE(location.module, nullptr);
  EXPECT_FALSE(location.module->hasOptionsBlock());
  // The line detail has to come from a map reader attached as the module's external source,
  // because the module has no options block.
  EXPECT_NE(dynamic_cast<TZLDebugInfoMap*>(location.module->externalSource().get()), nullptr);
  EXPECT_EQ(location.detail, dlLine);
  EXPECT_EQ(location.unitName, "driver_entry.cpp");
  EXPECT_EQ(location.procedureName, "getSQLDriverINTERBASE");
  EXPECT_GT(location.line, 0);
  dlclose(library);
}

}  // namespace
}  // namespace zentralog
