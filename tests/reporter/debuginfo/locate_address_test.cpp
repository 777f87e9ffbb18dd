// The whole lookup: embedded data, external files next to a module, exported functions.
#include "reporter/debuginfo/locate_address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "reporter/debuginfo/debug_info_jedy.h"
#include "reporter/debuginfo/debug_info_map.h"
#include "reporter/debuginfo/debug_info_source.h"
#include "reporter/debuginfo/debug_info_td32.h"
#include "reporter/debuginfo/zentra_module_info.h"
#include "reporter/debuginfo/zentra_modules_list.h"
#include "tests/reporter/debuginfo/debug_stream_builder.h"
#include "tests/reporter/debuginfo/jcl_blob.h"
#include "tests/reporter/debuginfo/td32_blob.h"
#include "tests/support/child_process.h"
#include "tests/support/elf_file.h"
#include "tests/support/scoped_temp_folder.h"

// The empty asm with a memory clobber and noinline give the function its own body and address.
// extern "C" leaves the exported name unmangled.
extern "C" __attribute__((noinline)) int zlTestPlainFunction(int value) {
  asm volatile("" ::: "memory");
  return value * 3 + 1;
}

namespace zltest {
struct Widget {
  __attribute__((noinline)) int paint(int value);
};
// Its mangled name demangles to zltest::Widget::paint, which the lookup splits into class and
// procedure.
int Widget::paint(int value) {
  asm volatile("" ::: "memory");
  return value + 7;
}
}  // namespace zltest

namespace zentralog {
namespace {

std::uintptr_t addressOf(int (*function)(int)) {
  return reinterpret_cast<std::uintptr_t>(function);
}

// For a non-virtual member under the Itanium ABI, the first pointer-sized word of a pointer to
// member is the function's address.
std::uintptr_t paintAddress() {
  int (zltest::Widget::*member)(int) = &zltest::Widget::paint;
  void* raw;
  static_assert(sizeof(member) >= sizeof(raw));
  std::memcpy(&raw, &member, sizeof(raw));
  return reinterpret_cast<std::uintptr_t>(raw);
}

enum class ModuleFile { kThisProgram, kBareElf };

// A private folder holding a module file "mod" and the files a test writes next to it.
class ScopedModuleCopy {
 public:
  explicit ScopedModuleCopy(ModuleFile kind = ModuleFile::kThisProgram) {
    if (kind == ModuleFile::kThisProgram) {
      std::filesystem::copy_file("/proc/self/exe", module());
    } else {
      // Writes the bytes of zltest::bareElfFile() as the module file instead of a copy of the
      // running program.
      write("mod", zltest::bareElfFile());
    }
  }

  std::string module() const { return path("mod"); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    folder_.write(name,
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  // Members are initialized before the constructor body runs, so the folder exists before the
  // module is copied or written into it.
  zltest::ScopedTempFolder folder_{"zl_locate"};
};

TEST(LocateAddress, ExportedFunctionsOfALoadedModule) {
  TZentraModulesList modules;
  TCodeLocation plain;
  // Address + 1 lies inside the function. The expectations show 42 returned as threadId, and the
  // two flags returned as exceptionAddress 1 and runningThread 0.
  LocateAddress(modules, addressOf(&zlTestPlainFunction) + 1, 42, plain, true, false);
  ASSERT_NE(plain.module, nullptr);
  EXPECT_EQ(plain.module->moduleType(), mtProgram);
  EXPECT_EQ(plain.detail, dlProcedure);
  EXPECT_EQ(plain.procedureName, "zlTestPlainFunction");
  EXPECT_EQ(plain.threadId, 42u);
  EXPECT_EQ(plain.exceptionAddress, 1);
  EXPECT_EQ(plain.runningThread, 0);

  TCodeLocation member;
  LocateAddress(modules, paintAddress(), 0, member, false, true);
  EXPECT_EQ(member.detail, dlProcedure);
  EXPECT_EQ(member.unitName, "");
  EXPECT_EQ(member.className, "zltest::Widget");
  EXPECT_EQ(member.procedureName, "paint");
  // Both lookups so far hit the test program, so the list holds one module. The libc lookup that
  // follows adds a second.
  EXPECT_EQ(modules.size(), 1u);

  TCodeLocation library;
  // The exported name found for write in libc may be an alias, so only the substring is checked.
  LocateAddress(modules, reinterpret_cast<std::uintptr_t>(&::write), 0, library, false, true);
  ASSERT_NE(library.module, nullptr);
  EXPECT_EQ(library.module->moduleType(), mtLibrary);
  EXPECT_EQ(library.detail, dlProcedure);
  EXPECT_NE(library.procedureName.find("write"), std::string::npos);

  TCodeLocation nowhere;
  // 0x10 lies in no loaded module, so no module is set and the detail stays dlNone.
  LocateAddress(modules, 0x10, 0, nowhere, false, true);
  EXPECT_EQ(nowhere.detail, dlNone);
  EXPECT_EQ(nowhere.module, nullptr);
}

TEST(LocateAddress, EmbeddedDataAndTheReporterUnits) {
  TZentraModulesList modules;
  const std::uintptr_t address = addressOf(&zlTestPlainFunction);
  TZentraModuleInfo* module = modules.LookupModuleOfAddress(address);
  ASSERT_NE(module, nullptr);
  // The unit's start offset counts from handle + 0x1000, so offset 0 of the unit is the function's
  // first byte.
  const auto offset = static_cast<std::uint32_t>(address - module->handle() - 0x1000);
  const auto streamFor = [offset](std::string_view unit) {
    test::DebugStreamBuilder builder(6006);
    builder.beginUnit(unit, 70, offset, 0x10);
    builder.fourByteFields(0xFFFF, 0xFFF, {"", "zlTestPlainFunction"});
    builder.twoByte(2, 4);
    return builder.finish();
  };

  module->setDebugData(6006, streamFor("fixture.cpp"), "", true);
  TCodeLocation result;
  LocateAddress(modules, address + 4, 0, result, false, true);
  EXPECT_EQ(result.detail, dlLine);
  EXPECT_EQ(result.unitName, "fixture.cpp");
  EXPECT_EQ(result.procedureName, "zlTestPlainFunction");
  EXPECT_EQ(result.line, 72);

  ASSERT_FALSE(reporterUnitNames().empty());
  EXPECT_TRUE(std::is_sorted(reporterUnitNames().begin(), reporterUnitNames().end()));
  // A unit named like one of the reporter's own sources drops the result to module detail, with
  // names and line cleared.
  module->setDebugData(6006, streamFor("locate_address.cpp"), "", true);
  LocateAddress(modules, address + 4, 0, result, false, true);
  EXPECT_EQ(result.detail, dlModule);
  EXPECT_EQ(result.module, module);
  EXPECT_EQ(result.unitName, "");
  EXPECT_EQ(result.procedureName, "");
  EXPECT_EQ(result.line, 0);

  // Once the reporter reports its own failure, its frames are described in full.
  setReportingInternalError();
  LocateAddress(modules, address + 4, 0, result, false, true);
  EXPECT_EQ(result.detail, dlLine);
  EXPECT_EQ(result.unitName, "locate_address.cpp");
}

TEST(LocateAddress, ExternalSourcesNextToTheModule) {
  const std::string mapText =
      "Detailed map of segments\n"
      " 0001:00000100 00000100 C=CODE S=.text G=(none) M=Unit1 ACBP=A9\n"
      "  Address         Publics by Value\n"
      " 0001:00000100       Unit1.Unit1\n"
      " 0001:00000110       Unit1.TForm1.Button1Click\n"
      " 0001:00000120       Unit1.@Free\n"
      "Line numbers for Unit1(Unit1.pas) segment .text\n"
      "    27 0001:00000100    28 0001:00000110    30 0001:00000118\n";
  struct Case {
    const char* file;
    std::uint32_t offset;
    const char* unit;
    const char* className;
    const char* procedure;
    std::int32_t line;
    std::uint32_t linesFromStart;
  };
  const Case cases[] = {
      {"mod.map", 0x104, "Unit1", "", "Unit1", 27, 0},
      {"mod.map", 0x11A, "Unit1", "TForm1", "Button1Click", 30, 2},
      {"mod.map", 0x120, "Unit1", "", "_Free", 30, 0},
      {"mod.tds", 0x11A, "Unit1", "TForm1", "Button1Click", 21, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.offset));
    // A fresh folder for each case, so every case starts with no external files beside the module.
    const ScopedModuleCopy copy(ModuleFile::kBareElf);
    TZentraModulesList modules;
    TZentraModuleInfo* module = modules.add(TZentraModuleInfo::describeFile(copy.module()));
    ASSERT_FALSE(module->externalSource());
    const std::uintptr_t address = module->handle() + 0x1000 + c.offset;
    TCodeLocation result;
    LocateAddress(modules, address, 0, result, false, true);
    EXPECT_EQ(result.detail, dlModule);

    // A module whose files were all missing is tried again by the next lazy lookup.
    if (std::string_view(c.file) == "mod.map") {
      copy.write(c.file, std::vector<std::uint8_t>(mapText.begin(), mapText.end()));
    } else {
      copy.write(c.file, test::td32Blob());
    }
    // The non-lazy lookup does not open the file just written, so the detail stays at module
    // level.
    LocateAddress(modules, address, 0, result, false, true);
    EXPECT_EQ(result.detail, dlModule);
    LocateAddressLazy(modules, address, result);
    ASSERT_TRUE(module->externalSource());
    EXPECT_EQ(result.detail, dlLine);
    EXPECT_EQ(result.unitName, c.unit);
    EXPECT_EQ(result.className, c.className);
    EXPECT_EQ(result.procedureName, c.procedure);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.linesFromProcedureStart, c.linesFromStart);
  }
}

TEST(LocateAddress, JclDebugSectionOfTheModule) {
  const ScopedModuleCopy copy;
  // objcopy copies the blob into a JCLDEBUG section of the program copy. describeFile then
  // attaches a JCL reader as the external source.
  copy.write("jcl.bin", test::jclBlob(true).bytes);
  ASSERT_TRUE(zltest::exitedWith(
      zltest::runChild({.arguments = {"objcopy", "--add-section",
                                      "JCLDEBUG=" + copy.path("jcl.bin"), copy.module()}}),
      0));
  TZentraModulesList modules;
  TZentraModuleInfo* module = modules.add(TZentraModuleInfo::describeFile(copy.module()));
  ASSERT_NE(dynamic_cast<TZLDebugInfoJedy*>(module->externalSource().get()), nullptr);
  TCodeLocation result;
  LocateAddress(modules, module->handle() + 0x1000 + 0x10A, 0, result, false, true);
  EXPECT_EQ(result.detail, dlLine);
  EXPECT_EQ(result.unitName, "Unit1");
  EXPECT_EQ(result.className, "TForm1");
  EXPECT_EQ(result.procedureName, "Button1Click");
  EXPECT_EQ(result.line, 12);
  EXPECT_EQ(result.linesFromProcedureStart, 2u);
}

TEST(OpenExternalDebugSource, TakesTheFirstKindThatHasData) {
  const ScopedModuleCopy copy(ModuleFile::kBareElf);
  copy.write("mod.tds", test::td32Blob());
  // The .jdbg bytes are not valid JCL data, so the TD32 file is the one taken.
  copy.write("mod.jdbg", {1, 2, 3});  // not valid JCL data
  const std::unique_ptr<TZentraModuleInfo> module = TZentraModuleInfo::describeFile(copy.module());
  ASSERT_NE(dynamic_cast<TZLDebugInfoTD32*>(module->externalSource().get()), nullptr);

  copy.write("mod.map", {});  // an empty map file still counts, and comes first
  std::unique_ptr<TZLDebugInfoSource> slot;
  EXPECT_TRUE(OpenExternalDebugSource(*module, slot));
  EXPECT_NE(dynamic_cast<TZLDebugInfoMap*>(slot.get()), nullptr);
  // A slot that holds a source keeps it.
  TZLDebugInfoSource* kept = slot.get();
  // When the slot already holds a source, the call returns true and keeps that source.
  EXPECT_TRUE(OpenExternalDebugSource(*module, slot));
  EXPECT_EQ(slot.get(), kept);
}

TEST(LocateAddress, ModuleWithoutAnyDebugInformation) {
  const ScopedModuleCopy copy;
  TZentraModulesList modules;
  TZentraModuleInfo* module = modules.add(TZentraModuleInfo::describeFile(copy.module()));
  // The program copy has no map, TDS or JCL data, so the name can only come from the module's
  // function list.
  const TZentraFunctionInfo& function = module->functions().functions().front();
  TCodeLocation result;
  LocateAddressLazy(modules, function.address, result);
  EXPECT_FALSE(module->externalSource());
  EXPECT_EQ(result.module, module);
  EXPECT_NE(result.procedureName, "");
  // Before the first byte of the module's code no export covers the address.
  LocateAddressLazy(modules, module->handle(), result);
  EXPECT_EQ(result.detail, dlModule);
  EXPECT_EQ(result.procedureName, "");
}

TEST(TZentraModuleInfo, VersionFromTheFileName) {
  // A version comes only from an all-numeric tail after ".so.". A tail such as "1.beta", or a name
  // with no such tail, gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", "6.4.2"},
      {"/lib/libc.so.6", "6"},
      {"/lib/libdbxfb.so", ""},
      {"/lib/libfoo.so.1.beta", ""},
      {"/opt/especificacoes", ""},
  };
  for (const auto& [file, version] : cases) {
    SCOPED_TRACE(file);
    EXPECT_EQ(versionFromFileName(file), version);
  }
}

}  // namespace
}  // namespace zentralog
