#include "tools/zlbuild/module_block_writer.h"

#include <cstdint>
#include <optional>

#include "reporter/config/byte_source.h"
#include "reporter/config/options_block_writer.h"
#include "reporter/support/file_replacement.h"

namespace zlbuild {

namespace {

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

// Appends to `replacement` the file at `source` without its earlier block, then `block`.
bool appendBlock(const std::string& source, const zentralog::ZentraOptionsBlock& block,
                 zentralog::ScopedFileReplacement& replacement, std::string& error) {
  const auto keep = sizeWithoutAppendedBlock(source);
  if (!keep) {
    error = "cannot read " + source;
    return false;
  }
  return replacement.appendFileStart(source, *keep, error) &&
         replacement.append(zentralog::serializeAppendedBlock(block), error);
}

}  // namespace

bool writeModuleBlock(const std::string& fileName, const zentralog::ZentraOptionsBlock& block,
                      zentralog::BlockForm form, std::vector<NewSection> extraSections,
                      std::string& error) {
  if (form == zentralog::BlockForm::kSection) {
    extraSections.push_back(
        {std::string(zentralog::kOptionsSectionName), zentralog::serializeSectionBlock(block)});
  }
  // The new module is made beside the old one and replaces it only when complete.
  zentralog::ScopedFileReplacement replacement(fileName);
  if (!replacement.create(error)) {
    return false;
  }
  if (form == zentralog::BlockForm::kSection) {
    return copyWithElfSections(fileName, replacement.temporaryPath(), extraSections, error) &&
           replacement.commit(error);
  }
  if (extraSections.empty()) {
    return appendBlock(fileName, block, replacement, error) && replacement.commit(error);
  }
  // Sections first, into a copy of its own that the appended block then follows.
  zentralog::ScopedFileReplacement sectioned(fileName);
  return sectioned.create(error) &&
         copyWithElfSections(fileName, sectioned.temporaryPath(), extraSections, error) &&
         appendBlock(sectioned.temporaryPath(), block, replacement, error) &&
         replacement.commit(error);
}

}  // namespace zlbuild
