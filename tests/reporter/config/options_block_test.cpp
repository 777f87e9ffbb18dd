// The options block: section and appended forms, versions, damage, and module loading.
#include "reporter/config/options_block.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "reporter/config/elf_section.h"
#include "reporter/config/module_options_loader.h"
#include "reporter/config/options_block_writer.h"
#include "reporter/config/options_stream.h"
#include "reporter/config/own_module.h"
#include "reporter/config/shared_options.h"
#include "reporter/config/zentra_module_options_ex.h"

// The password-request export that the loader finds in this test program.
extern "C" void ZentraLog_PasswordRequestEvent(char* password) {
  // The loader finds this export in the test program and gets its password through it; the section
  // test's block check is made from this same text.
  std::strcpy(password, "module-pw");
}

namespace zentralog {
namespace {

using ::testing::ElementsAre;

// Every field gets a value. The options carry lead byte 1 and freeze seconds 0, which differ from
// the 0 and 60 a default load keeps, so a test can tell whether the stored options were applied.
ZentraOptionsBlock sampleBlock() {
  TZentraModuleOptions options("", false);
  options.SetLeadByte(1);
  options.SetFreezeSeconds(0);
  options.SetMailTo("lab@example.org");
  ZentraOptionsBlock block;
  options.SaveToStream(block.optionsStream);
  block.version = 6006;
  block.date = 43444.69174768519;  // 10 December 2018, 16:36:07
  block.leakSwitches = 0x1E;
  block.leakFromMainModule = 1;
  // Each location is written as nine bytes, so these two make up the 18-byte locations part
  // checked in the layout test.
  block.locations = {{0, 0x10, 5}, {11, 0x2000, 64}};
  block.debugData = std::vector<std::uint8_t>{1, 2, 3, 4, 5};
  return block;
}

// A file name of this test process in the temporary folder.
std::string temporaryPath(const std::string& name) {
  // The process id keeps concurrent runs of this test program from using the same files.
  return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = temporaryPath(name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  return path;
}

// An ELF object whose only contents are `block` in a section named ZLDATA.
std::string writeElfWithSection(const std::string& name, const std::vector<std::uint8_t>& block) {
  const std::string raw = writeFile(name + ".raw", block);
  const std::string elf = temporaryPath(name);
  // objcopy wraps the raw bytes as the .data section of an ELF object and renames that section
  // ZLDATA; the test needs objcopy on the search path.
  const std::string command =
      "objcopy -I binary -O elf64-x86-64 --rename-section .data=ZLDATA '" + raw + "' '" + elf + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::remove(raw.c_str());
  return elf;
}

TEST(OptionsBlock, SectionFormRoundTrip) {
  const ZentraOptionsBlock written = sampleBlock();
  const auto read = parseSectionBlock(serializeSectionBlock(written), BlockParts::kWithDebugData);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->form, BlockForm::kSection);
  EXPECT_EQ(read->version, 6006);
  EXPECT_EQ(read->date, written.date);
  EXPECT_EQ(read->leakSwitches, 0x1E);
  EXPECT_EQ(read->leakFromMainModule, 1);
  EXPECT_EQ(read->locations, written.locations);
  EXPECT_EQ(read->optionsStream, written.optionsStream);
  // The sample sets no password check, and the section form reads it back equal to the check of
  // the empty password.
  EXPECT_EQ(read->passwordCheck, makePasswordCheck(""));
  EXPECT_EQ(read->debugData, written.debugData);

  // Asking for options only leaves the debug data unread, even though the bytes hold it.
  const auto withoutDebug =
      parseSectionBlock(serializeSectionBlock(written), BlockParts::kOptionsOnly);
  ASSERT_TRUE(withoutDebug);
  EXPECT_FALSE(withoutDebug->debugData);
}

TEST(OptionsBlock, SectionLayoutOffsets) {
  ZentraOptionsBlock block = sampleBlock();
  const std::vector<std::uint8_t> bytes = serializeSectionBlock(block);
  EXPECT_THAT(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6),
              ElementsAre(0x10, 0xAB, 0x0F, 0x10, 0x76, 0x17));  // magic, 6006
  // Bytes 4 and 5 hold 6006 = 0x1776 little-endian and bytes 6 to 13 the eight-byte date, so the
  // two leak bytes sit at 14 and 15.
  EXPECT_EQ(bytes[14], 0x1E);
  EXPECT_EQ(bytes[15], 1);
  // A 4-byte size of 18 comes first. Then the location {0, 0x10, 5} follows as one byte 0 and two
  // little-endian 4-byte values, and the 11 opens the second entry.
  EXPECT_THAT(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 30),
              ElementsAre(18, 0, 0, 0, 0, 0x10, 0, 0, 0, 5, 0, 0, 0, 11));
}

TEST(OptionsBlock, Versions) {
  struct Case {
    std::uint16_t stored;
    std::optional<std::uint16_t> read;
  };
  // Of these cases, stored 600 to 602 read as 6000 to 6002, and 6000 and 6006 read as stored. 603,
  // 5999 and 6007 are refused.
  const Case cases[] = {{600, 6000},         {601, 6001},         {602, 6002},
                        {6000, 6000},        {6006, 6006},        {6007, std::nullopt},
                        {603, std::nullopt}, {5999, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ZentraOptionsBlock block = sampleBlock();
    block.version = c.stored;
    const auto read = parseSectionBlock(serializeSectionBlock(block), BlockParts::kOptionsOnly);
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
      EXPECT_EQ(read->version, *c.read);
    }
  }
}

TEST(OptionsBlock, EveryTruncationOfTheSectionFormIsRefused) {
  const std::vector<std::uint8_t> bytes = serializeSectionBlock(sampleBlock());
  // Every prefix shorter than the whole block fails, down to the empty one.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(parseSectionBlock(std::span(bytes).first(length), BlockParts::kWithDebugData))
        << length;
  }
  // Byte 16 + 4 + 18 + 4 + 2 = 44 lies two bytes into the packed options; damage there fails even
  // an options-only read.
  std::vector<std::uint8_t> badOptions = bytes;
  badOptions[16 + 4 + 18 + 4 + 2] ^= 0xFF;  // inside the packed options
  EXPECT_FALSE(parseSectionBlock(badOptions, BlockParts::kOptionsOnly));
}

// A damaged byte of a value the block only carries is read as it stands; damage to the
// frame, a size or a packed stream makes the whole block unreadable.
TEST(OptionsBlock, EveryByteDamageOfTheSectionFormIsReadAsItStandsOrRefused) {
  const std::vector<std::uint8_t> bytes = serializeSectionBlock(sampleBlock());
  // Packed options begin at byte 42, after 16 header bytes, the 4-byte locations size, 18 location
  // bytes and the 4-byte options size.
  constexpr std::size_t kPackedOptionsAt = 16 + 4 + 18 + 4;
  // The options size at bytes 38 to 41 is read and added to 42 to find where the 4-byte password
  // check starts.
  const std::size_t passwordCheckAt =
      kPackedOptionsAt +
      OptionsStreamReader(std::span(bytes).subspan(kPackedOptionsAt - 4)).getU32();
  struct Region {
    const char* name;
    std::size_t end;  // each region starts where the one before ends
    bool readable;
  };
  // The region ends match the offsets above: date at 6 to 13, both leak bytes at 14 and 15, and
  // locations at 20 to 37.
  const Region regions[] = {
      {"magic", 4, false},
      {"version", 6, false},
      {"date", 14, true},
      {"leak switches", 16, true},
      {"locations size", 20, false},
      {"locations", 38, true},
      {"packed options size", kPackedOptionsAt, false},
      {"packed options", passwordCheckAt, false},
      {"password check", passwordCheckAt + 4, true},
      {"packed debug data", bytes.size(), false},
  };
  std::size_t i = 0;
  for (const Region& region : regions) {
    for (; i < region.end; ++i) {
      SCOPED_TRACE(std::string(region.name) + ", byte " + std::to_string(i));
      std::vector<std::uint8_t> damaged = bytes;
      damaged[i] ^= 0xFF;
      const auto read = parseSectionBlock(damaged, BlockParts::kWithDebugData);
      ASSERT_EQ(read.has_value(), region.readable);
      if (read) {
        // A re-serialised block equal to the damaged bytes shows a readable flip changed that one
        // field and nothing else.
        EXPECT_EQ(serializeSectionBlock(*read), damaged);
      }
    }
  }
  // i reaching the size proves the regions cover every byte, with no gap.
  EXPECT_EQ(i, bytes.size());
}

TEST(OptionsBlock, PasswordCheck) {
  const std::uint32_t check = makePasswordCheck("secret");
  // The check built from one password matches that password's key; the empty password's key fails.
  EXPECT_TRUE(passwordCheckMatches(check, cipherKeyFromPassword("secret")));
  EXPECT_FALSE(passwordCheckMatches(check, cipherKeyFromPassword("")));
}

TEST(OptionsBlock, AppendedFormAtTheEndOfAFile) {
  ZentraOptionsBlock block = sampleBlock();
  // 100 filler bytes stand before the block, so it must be found from the end of the file, and its
  // start is reported as 100.
  std::vector<std::uint8_t> file(100, 0x90);  // whatever the module holds before
  const std::vector<std::uint8_t> appended = serializeAppendedBlock(block);
  file.insert(file.end(), appended.begin(), appended.end());
  const auto read = parseAppendedBlock(SpanByteSource(file), BlockParts::kWithDebugData);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->form, BlockForm::kAppended);
  EXPECT_EQ(read->date, block.date);
  EXPECT_EQ(read->optionsStream, block.optionsStream);
  EXPECT_EQ(read->debugData, block.debugData);
  // The appended form has no password check, so the field is empty after a read.
  EXPECT_FALSE(read->passwordCheck);
  EXPECT_EQ(appendedBlockStart(SpanByteSource(file)), 100u);
  EXPECT_FALSE(appendedBlockStart(SpanByteSource(std::span(file).first(100))));

  // The trailer's size must lead exactly to the block: any other start is refused.
  for (int flip = 1; flip <= 0xFF; ++flip) {
    std::vector<std::uint8_t> damagedSize = file;
    // The byte 8 from the end belongs to the trailer's size; every nonzero flip of it is refused.
    damagedSize[file.size() - 8] ^= static_cast<std::uint8_t>(flip);
    EXPECT_FALSE(parseAppendedBlock(SpanByteSource(damagedSize), BlockParts::kWithDebugData))
        << flip;
  }
  // Losing what precedes the block does not matter; losing any of the block does.
  for (std::size_t cut = 1; cut < appended.size(); ++cut) {
    std::vector<std::uint8_t> shortened(file.begin() + static_cast<long>(cut), file.end());
    // Cutting up to 100 bytes from the front removes only filler, and the block still parses; any
    // larger cut reaches into the block and fails.
    EXPECT_EQ(parseAppendedBlock(SpanByteSource(shortened), BlockParts::kWithDebugData).has_value(),
              cut <= file.size() - appended.size())
        << cut;
  }
}

TEST(ElfSection, FindsSectionsAndRejectsDamagedHeaders) {
  FileByteSource self;
  // The test program's own file is opened: it has a non-empty .text section and no ZLDATA.
  ASSERT_TRUE(self.open(currentModuleFileName()));
  const auto text = findElfSection(self, ".text");
  ASSERT_TRUE(text);
  EXPECT_GT(text->size, 0u);
  EXPECT_FALSE(findElfSection(self, "ZLDATA"));

  // The first 64 bytes are the ELF64 file header. Bytes 0x28 to 0x2F hold its section header
  // offset, which is made huge here, so the section table lies outside these 64 bytes.
  auto header = self.readRange(0, 64).value();
  header[0x28] = 0xFF;  // e_shoff far beyond the end
  header[0x2F] = 0x7F;
  EXPECT_FALSE(findElfSection(SpanByteSource(header), ".text"));
  // Ten 0x7F bytes are shorter than an ELF header and are refused.
  EXPECT_FALSE(findElfSection(SpanByteSource(std::vector<std::uint8_t>(10, 0x7F)), ".text"));
}

// Bytes that deflate cannot shrink.
std::string incompressibleText(std::size_t size) {
  std::string text(size, ' ');
  std::uint32_t state = 12345;
  for (char& c : text) {
    // A fixed-seed linear congruential step, wrapping at 2^32, gives the same text on every run;
    // each character falls among the 90 from '!' onward.
    state = state * 1103515245 + 12345;
    c = static_cast<char>('!' + (state >> 16) % 90);
  }
  return text;
}

// A section much larger than its options is read only as far as the options go; options
// that are themselves that large are still read whole.
TEST(ModuleOptionsLoader, OptionsOfALargeSection) {
  // 300 KiB of debug data is set against 100 KiB of options text: both blocks are large, but only
  // the second has large options.
  const struct {
    const char* name;
    std::size_t debugSize;
    std::size_t textSize;
  } cases[] = {{"large debug data", 300 * 1024, 0}, {"large options", 0, 100 * 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZentraOptionsBlock block = sampleBlock();
    const std::string text = incompressibleText(c.textSize);
    TZentraModuleOptions written("", false);
    written.SetMailTo("lab@example.org");
    written.SetMailBody(text);
    // The sample's stream is replaced by one that holds the long mail body.
    block.optionsStream.clear();
    written.SaveToStream(block.optionsStream);
    const std::string debugText = incompressibleText(c.debugSize);
    block.debugData = std::vector<std::uint8_t>(debugText.begin(), debugText.end());
    const std::string elf = writeElfWithSection("loader_large.o", serializeSectionBlock(block));
    // Reading options only from the object file gives back the locations and the whole options and
    // no debug data, in both cases.
    const auto read = readModuleOptionsBlock(elf, BlockParts::kOptionsOnly);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->locations, block.locations);
    EXPECT_EQ(read->optionsStream, block.optionsStream);
    EXPECT_FALSE(read->debugData);
    std::remove(elf.c_str());
  }
}

TEST(ModuleOptionsLoader, SectionInAnElfFileWithModulePassword) {
  ZentraOptionsBlock block = sampleBlock();
  block.passwordCheck = makePasswordCheck("module-pw");
  const std::string elf = writeElfWithSection("loader_section.o", serializeSectionBlock(block));
  // A handle of the main program lets the loader find ZentraLog_PasswordRequestEvent above. It
  // supplies module-pw, the password the check was made from, so passwordValid is 1.
  void* self = dlopen(nullptr, RTLD_NOW);
  TZentraModuleOptions options(elf, true);
  const ModuleBlockInfo info =
      loadModuleOptions(options, {.fileName = elf, .handle = self, .reporterModule = true});
  dlclose(self);
  ASSERT_TRUE(info.found);
  EXPECT_EQ(info.version, 6006);
  EXPECT_EQ(info.date, block.date);
  EXPECT_EQ(info.locations, block.locations);
  EXPECT_EQ(info.password, "module-pw");
  EXPECT_EQ(info.passwordValid, 1);
  EXPECT_EQ(info.debugData, block.debugData);
  // The stored options were applied to the object, lead byte 1 included.
  EXPECT_EQ(options.MailTo(), "lab@example.org");
  EXPECT_EQ(options.LeadByte(), 1);
  std::remove(elf.c_str());
}

TEST(ModuleOptionsLoader, WrongPasswordAsksTheReporterForAnotherModule) {
  ZentraOptionsBlock block = sampleBlock();
  block.passwordCheck = makePasswordCheck("reporter-pw");
  const std::string elf = writeElfWithSection("loader_password.o", serializeSectionBlock(block));
  TZentraModuleOptions options(elf, false);
  ModuleOptionsSource source{.fileName = elf, .reporterModule = true};
  // The reporter's own password request returns the password that matches the check.
  source.ownPasswordRequest = [] { return std::string("reporter-pw"); };
  ModuleBlockInfo info = loadModuleOptions(options, source);
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.passwordValid, 0);  // the reporter's own module is not asked again
  source.reporterModule = false;
  // Once the module is no longer the reporter's, the request is used and the password is accepted.
  info = loadModuleOptions(options, source);
  EXPECT_EQ(info.password, "reporter-pw");
  EXPECT_EQ(info.passwordValid, 1);
  std::remove(elf.c_str());
}

// Missing, too new and damaged blocks all report not found, with version 6006, date 0 and no debug
// data. A section whose debug data is cut short still had its options applied (lead byte 1, freeze
// seconds 0); the others keep the defaults 0 and 60.
TEST(ModuleOptionsLoader, MissingNewerOrDamagedBlockKeepsDefaults) {
  ZentraOptionsBlock newer = sampleBlock();
  newer.version = 6007;
  std::vector<std::uint8_t> damaged = serializeSectionBlock(sampleBlock());
  damaged.resize(damaged.size() - 3);  // the debug data is cut short
  struct Case {
    const char* name;
    std::vector<std::uint8_t> fileBytes;
    bool asSection;
  };
  const Case cases[] = {
      {"no block", std::vector<std::uint8_t>(64, 1), false},
      {"version 6007", serializeSectionBlock(newer), true},
      {"appended 6007", serializeAppendedBlock(newer), false},
      {"damaged debug data", damaged, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Section cases are wrapped in an ELF object; the others are written as plain files.
    const std::string file = c.asSection ? writeElfWithSection("loader_bad.o", c.fileBytes)
                                         : writeFile("loader_bad.bin", c.fileBytes);
    TZentraModuleOptions options(file, false);
    const ModuleBlockInfo info = loadModuleOptions(options, {.fileName = file});
    EXPECT_FALSE(info.found);
    EXPECT_EQ(info.version, 6006);
    EXPECT_EQ(info.date, 0);
    EXPECT_FALSE(info.debugData);
    EXPECT_EQ(options.LeadByte(), c.name == std::string("damaged debug data") ? 1 : 0);
    EXPECT_EQ(options.FreezeSeconds(), c.name == std::string("damaged debug data") ? 0 : 60);
    std::remove(file.c_str());
  }
  TZentraModuleOptions options("", false);
  // A file that cannot be opened is also reported as not found.
  EXPECT_FALSE(loadModuleOptions(options, {.fileName = "/nonexistent/module.so"}).found);
}

TEST(ModuleOptionsLoader, SharedCopyOfAnotherModuleWins) {
  const std::string file = writeFile("loader_shared.bin", serializeAppendedBlock(sampleBlock()));
  // The process id in the load address keeps concurrent runs of the test from sharing a copy.
  const std::uintptr_t loadAddress = 0x7F0000400000 + static_cast<std::uintptr_t>(getpid());
  {
    // The module's own object publishes its changed options.
    TZentraModuleOptionsEx owner(file, false, loadAddress, false);
    owner.SetMailTo("changed@example.org");
    // Apply publishes the owner's changed options as the shared copy kept under its load address.
    owner.Apply();

    TZentraModuleOptionsEx seen(file, true, loadAddress, false);
    // Another object at the same load address loads from the shared copy, so the changed mail
    // setting wins over the file.
    EXPECT_TRUE(loadModuleOptions(seen, {.fileName = file, .loadAddress = loadAddress}).found);
    EXPECT_EQ(seen.MailTo(), "changed@example.org");

    TZentraModuleOptionsEx own(file, true, loadAddress, false);
    // As the reporter's module, the object skips the shared copy and reads the file's options.
    loadModuleOptions(own, {.fileName = file, .loadAddress = loadAddress, .reporterModule = true});
    EXPECT_EQ(own.MailTo(), "lab@example.org");
  }
  EXPECT_FALSE(readSharedOptions(loadAddress));  // the publisher removed its copy
  std::remove(file.c_str());
}

TEST(SharedOptions, NameAndContent) {
  // The name is pid 1232 = 0x4D0 as 16 hex digits, then the load address as 16 hex digits, then
  // MODULE.
  EXPECT_EQ(sharedOptionsName(1232, 0x00400000), "000004D00000000000400000MODULE");
  const std::uintptr_t loadAddress = 0x5A0000000000 + static_cast<std::uintptr_t>(getpid());
  ASSERT_TRUE(publishSharedOptions(loadAddress, {}));
  // An empty copy still exists and reads back as an empty list, unlike a removed one.
  EXPECT_THAT(readSharedOptions(loadAddress).value(), ElementsAre());
  const std::vector<std::uint8_t> content{0, 7, 8};
  ASSERT_TRUE(publishSharedOptions(loadAddress, content));
  EXPECT_EQ(readSharedOptions(loadAddress).value(), content);
  removeSharedOptions(loadAddress);
  EXPECT_FALSE(readSharedOptions(loadAddress));
}

TEST(SharedOptions, CopiesOfEndedProcessesAreRemoved) {
  // No process can have this id (it is above the kernel's largest pid).
  const std::string stale =
      "/7FFFFFF0"
      "00007F0000400000MODULE";
  // The name follows sharedOptionsName with pid 0x7FFFFFF0, plus the leading slash of shm_open
  // names.
  const int fd = shm_open(stale.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::uintptr_t loadAddress = 0x5B0000000000 + static_cast<std::uintptr_t>(getpid());
  ASSERT_TRUE(publishSharedOptions(loadAddress, {}));
  // Removal runs after this process has published, so its own copy is among those checked.
  removeStaleSharedOptions();
  EXPECT_LT(shm_open(stale.c_str(), O_RDONLY, 0), 0);
  EXPECT_TRUE(readSharedOptions(loadAddress));  // this process's own copy stays
  removeSharedOptions(loadAddress);
}

}  // namespace
}  // namespace zentralog
