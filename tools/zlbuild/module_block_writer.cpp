#include "tools/zlbuild/module_block_writer.h"

#include <filesystem>
#include <fstream>

#include "reporter/config/byte_source.h"
#include "reporter/config/options_block_writer.h"

namespace zlbuild {

namespace {

namespace fs = std::filesystem;

// The size of the file without a block appended earlier.
std::optional<std::uint64_t> sizeWithoutAppendedBlock(const std::string& fileName) {
  zentralog::FileByteSource file;
  if (!file.open(fileName)) {
    return std::nullopt;
  }
  if (!zentralog::parseAppendedBlock(file, zentralog::BlockParts::kOptionsOnly)) {
    return file.size();
  }
  return zentralog::appendedBlockStart(file).value_or(file.size());
}

bool appendBlock(const std::string& fileName, const zentralog::ZentraOptionsBlock& block,
                 std::string& error) {
  const auto keep = sizeWithoutAppendedBlock(fileName);
  if (!keep) {
    error = "cannot read " + fileName;
    return false;
  }
  error = "cannot write the block at the end of " + fileName;
  std::error_code resizeError;
  fs::resize_file(fileName, *keep, resizeError);
  if (resizeError) {
    return false;  // appending now would leave the earlier block in front of the new one
  }
  const std::vector<std::uint8_t> bytes = zentralog::serializeAppendedBlock(block);
  std::ofstream file(fileName, std::ios::binary | std::ios::app);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace

bool writeModuleBlock(const std::string& fileName, const zentralog::ZentraOptionsBlock& block,
                      zentralog::BlockForm form, std::vector<NewSection> extraSections,
                      std::string& error) {
  if (form == zentralog::BlockForm::kSection) {
    extraSections.push_back(
        {std::string(zentralog::kOptionsSectionName), zentralog::serializeSectionBlock(block)});
  }
  if (!extraSections.empty() && !writeElfSections(fileName, extraSections, error)) {
    return false;
  }
  return form == zentralog::BlockForm::kSection || appendBlock(fileName, block, error);
}

}  // namespace zlbuild
