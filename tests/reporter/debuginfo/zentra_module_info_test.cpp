// Module records made from a file with an options block: the options at once, the debug
// data and its password only when first asked for.
#include "reporter/debuginfo/zentra_module_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reporter/config/options_block_writer.h"
#include "reporter/config/zentra_module_options_ex.h"
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

using ::testing::ElementsAre;

constexpr std::uintptr_t kHandle = 0x10000;

// The section form of a block with a debug password: options that differ from the
// defaults and a small debug-data stream.
std::vector<std::uint8_t> blockBytes() {
  TZentraModuleOptions options("", false);
  options.SetLeadByte(1);
  ZentraOptionsBlock block;
  options.SaveToStream(block.optionsStream);
  block.debugData = std::vector<std::uint8_t>{7, 8, 9};
  block.passwordCheck = makePasswordCheck("pw");
  return serializeSectionBlock(block);
}

// An ELF object whose only contents are `block` in a section named ZLDATA.
std::string writeModule(const zltest::ScopedTempFolder& folder,
                        const std::vector<std::uint8_t>& block) {
  const std::string raw =
      folder.write("block.raw", std::string(block.begin(), block.end())).string();
  const std::string module = (folder / "module.o").string();
  const std::string command = "objcopy -I binary -O elf64-x86-64 --rename-section .data=ZLDATA '" +
                              raw + "' '" + module + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return module;
}

TEST(TZentraModuleInfo, DebugDataAndItsPasswordWaitForTheFirstLookup) {
  const zltest::ScopedTempFolder folder("zl_module_info");
  const std::string file = writeModule(folder, blockBytes());
  for (const auto debugData :
       {TZentraModuleInfo::DebugData::kRead, TZentraModuleInfo::DebugData::kSkip}) {
    const bool read = debugData == TZentraModuleInfo::DebugData::kRead;
    SCOPED_TRACE(read ? "read" : "skipped");
    int asked = 0;
    const TZentraModuleInfo module(kHandle, kHandle + 0x1000, file, mtLibrary,
                                   TZentraModuleInfo::CodeAccess::kFileImage, debugData, [&asked] {
                                     ++asked;
                                     return std::string("pw");
                                   });
    EXPECT_TRUE(module.hasOptionsBlock());
    EXPECT_EQ(module.options().LeadByte(), 1);
    EXPECT_EQ(asked, 0);

    EXPECT_EQ(module.hasDebugData(), read);
    EXPECT_EQ(asked, read ? 1 : 0);
    EXPECT_TRUE(module.debugPasswordValid());
    if (read) {
      EXPECT_THAT(module.embeddedDebugData().stream, ElementsAre(7, 8, 9));
    }
    // Read once.
    EXPECT_EQ(asked, read ? 1 : 0);
  }
}

// The debug data is read apart from the options: damaged debug data leaves the module's
// options in force and the module without embedded debug data.
TEST(TZentraModuleInfo, DamagedDebugDataKeepsTheOptions) {
  const zltest::ScopedTempFolder folder("zl_module_info");
  std::vector<std::uint8_t> damaged = blockBytes();
  damaged.resize(damaged.size() - 3);
  const std::string file = writeModule(folder, damaged);
  const TZentraModuleInfo module(kHandle, kHandle + 0x1000, file, mtLibrary,
                                 TZentraModuleInfo::CodeAccess::kFileImage,
                                 TZentraModuleInfo::DebugData::kRead);
  EXPECT_TRUE(module.hasOptionsBlock());
  EXPECT_EQ(module.options().LeadByte(), 1);
  EXPECT_FALSE(module.hasDebugData());
}

}  // namespace
}  // namespace zentralog
