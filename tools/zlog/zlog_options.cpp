/*
 * Shows or changes the options held in a module, in a raw options block or in a bare options
 * stream. readOptionsFile tries those three readings in turn and fills an OptionsFile with the
 * kind it found, the block and the options. show prints the kind, the block fields and the options
 * as text. set applies Name=Value assignments, then writeOptionsFile writes the result back as the
 * same kind the file was read as.
 */
#include "zlog_options.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/config/block_date.h"
#include "reporter/config/byte_source.h"
#include "reporter/config/options_block.h"
#include "reporter/config/options_block_writer.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/support/file_replacement.h"
#include "tools/zlbuild/block_description.h"
#include "tools/zlbuild/input_file.h"
#include "tools/zlbuild/module_block_writer.h"
#include "tools/zlbuild/option_fields.h"

namespace zlog {

namespace {

constexpr const char* kUsage =
    "usage: zlog options show FILE | zlog options set FILE Name=Value...";

// The reading a file was recognized as; it also selects how the file is written back.
enum class FileKind { kModuleSection, kModuleAppended, kRawBlock, kOptionsStream };

// What a file holds: a block (not for a bare options stream) and its options.
struct OptionsFile {
  FileKind kind = FileKind::kOptionsStream;
  zentralog::ZentraOptionsBlock block;
  zentralog::TZentraModuleOptions options{"", /*notify=*/false};
};

int fail(const std::string& message) {
  std::fprintf(stderr, "zlog options: %s\n", message.c_str());
  return EXIT_FAILURE;
}

// A file's bytes, up to a size no options file reaches.
std::optional<std::vector<std::uint8_t>> readSmallFile(const zentralog::ByteSource& file) {
  constexpr std::uint64_t kLargestRawFile = 256 * 1024 * 1024;
  if (file.size() > kLargestRawFile) {
    return std::nullopt;
  }
  return file.readRange(0, file.size());
}

// Reads the block of a module, else a raw block, else a whole options stream.
bool readOptionsFile(const std::string& path, OptionsFile& result, std::string& error) {
  if (!zlbuild::checkInputFile(path, error)) {
    return false;
  }
  zentralog::FileByteSource file;
  if (!file.open(path)) {
    error = "cannot read " + path;
    return false;
  }
  // Set before the attempts, so every later false return reports it.
  error = path + ": no valid options block";
  // The block is read with its debug data, so a block that set writes back still carries it.
  const auto parts = zentralog::BlockParts::kWithDebugData;
  if (auto block = zentralog::readModuleOptionsBlock(file, parts)) {
    result.kind = block->form == zentralog::BlockForm::kSection ? FileKind::kModuleSection
                                                                : FileKind::kModuleAppended;
    result.block = std::move(*block);
    // A recognized block whose options stream fails to load makes the whole read fail instead of
    // falling through to the next reading.
    return result.options.LoadFromStream(result.block.optionsStream, nullptr);
  }
  const auto bytes = readSmallFile(file);
  if (!bytes) {
    return false;
  }
  if (auto block = zentralog::parseSectionBlock(*bytes, parts)) {
    result.kind = FileKind::kRawBlock;
    result.block = std::move(*block);
    return result.options.LoadFromStream(result.block.optionsStream, nullptr);
  }
  // As a bare stream, the loaded options must use every byte of the file; trailing bytes reject
  // it.
  std::size_t consumed = 0;
  result.kind = FileKind::kOptionsStream;
  return result.options.LoadFromStream(*bytes, &consumed) && consumed == bytes->size();
}

const char* kindName(FileKind kind) {
  switch (kind) {
    case FileKind::kModuleSection:
      return "module, ZLDATA section";
    case FileKind::kModuleAppended:
      return "module, appended block";
    case FileKind::kRawBlock:
      return "raw block";
    case FileKind::kOptionsStream:
      return "options stream";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

void printBlock(const zentralog::ZentraOptionsBlock& block) {
  std::printf("Version=%u\n", block.version);
  std::printf("Date=%s\n", zentralog::formatBlockDate(block.date).c_str());
  std::printf("Byte14=0x%02X\n", block.leakSwitches);
  std::printf("Byte15=%u\n", block.leakFromMainModule);
  for (std::size_t i = 0; i < block.locations.size(); ++i) {
    const zentralog::BlockLocation& location = block.locations[i];
    std::printf("Location[%zu]=id %u, offset 0x%08" PRIX32 ", length %" PRIu32 "\n", i, location.id,
                location.offset, location.length);
  }
  // The check is shown as "no password" when it matches the key made from the empty password.
  if (block.passwordCheck) {
    const bool open =
        zentralog::passwordCheckMatches(*block.passwordCheck, zentralog::cipherKeyFromPassword(""));
    std::printf("PasswordCheck=0x%08" PRIX32 " (%s)\n", *block.passwordCheck,
                open ? "no password" : "password set");
  }
  if (block.debugData) {
    std::printf("DebugData=%zu bytes\n", block.debugData->size());
  }
}

int show(const std::string& path) {
  OptionsFile file;
  std::string error;
  if (!readOptionsFile(path, file, error)) {
    return fail(error);
  }
  std::printf("Form=%s\n", kindName(file.kind));
  // A bare options stream has no block, so only its options are listed.
  if (file.kind != FileKind::kOptionsStream) {
    printBlock(file.block);
  }
  for (const std::string& line : zlbuild::describeOptions(file.options)) {
    std::printf("%s\n", line.c_str());
  }
  return EXIT_SUCCESS;
}

bool writeOptionsFile(const std::string& path, OptionsFile& file, std::string& error) {
  // The stream is rebuilt from the possibly changed options and is cleared first, so it holds only
  // what SaveToStream writes now.
  file.block.optionsStream.clear();
  file.options.SaveToStream(file.block.optionsStream);
  switch (file.kind) {
    case FileKind::kModuleSection:
    case FileKind::kModuleAppended: {
      const auto form = file.kind == FileKind::kModuleSection ? zentralog::BlockForm::kSection
                                                              : zentralog::BlockForm::kAppended;
      // The block goes back in the form it was read in, with no extra sections such as a version
      // note.
      return zlbuild::writeModuleBlock(path, file.block, form, {}, error);
    }
    case FileKind::kRawBlock:
      return zentralog::replaceWholeFile(path, zentralog::serializeSectionBlock(file.block), error);
    case FileKind::kOptionsStream:
      return zentralog::replaceWholeFile(path, file.block.optionsStream, error);
  }
  return false;
}

int set(const std::string& path, std::span<char*> assignments) {
  if (assignments.empty()) {
    return fail(std::string("nothing to set (") + kUsage + ")");
  }
  OptionsFile file;
  std::string error;
  if (!readOptionsFile(path, file, error)) {
    return fail(error);
  }
  // Assignments apply in order and may change the block as well as the options; the first that
  // fails ends the run before anything is written, so the file stays as it was.
  for (const char* assignment : assignments) {
    if (!zlbuild::assignSetting(file.options, file.block, assignment, error)) {
      return fail(error);
    }
  }
  if (!writeOptionsFile(path, file, error)) {
    return fail(error);
  }
  return EXIT_SUCCESS;
}

}  // namespace

int runOptions(std::span<char*> args) {
  if (args.size() == 2 && std::string_view(args[0]) == "show") {
    return show(args[1]);
  }
  // set needs the file argument; an empty list of assignments is reported by set itself.
  if (args.size() >= 2 && std::string_view(args[0]) == "set") {
    return set(args[1], args.subspan(2));
  }
  std::fprintf(stderr, "%s\n", kUsage);
  return EXIT_FAILURE;
}

}  // namespace zlog
