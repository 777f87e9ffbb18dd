// A module's options block: the options stream, the locations table, the password check and
// the debug-data stream, read from the module's `ZLDATA` section or from data appended to
// the end of its file.
//
// For the debug-information lookup: `readModuleOptionsBlock(file, BlockParts::kWithDebugData)`
// gives the block's `debugData` (the L bytes of the unpacked debug-data stream, without the
// length) and `version` (the debug-data version); `passwordCheckMatches` tells whether a
// password opens the block's enciphered names. `loadModuleOptions` (module_options_loader.h)
// does the whole load of a module, password requests included.
#ifndef REPORTER_CONFIG_OPTIONS_BLOCK_H_
#define REPORTER_CONFIG_OPTIONS_BLOCK_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/config/byte_source.h"
#include "reporter/config/cipher.h"

namespace zentralog {

inline constexpr std::uint32_t kBlockMagic = 0x100FAB10;
inline constexpr std::uint32_t kBlockMagicOld = 0x000FAB10;
// The newest block version this reporter reads; newer blocks count as no block.
inline constexpr std::uint16_t kReporterBlockVersion = 6006;
inline constexpr std::string_view kOptionsSectionName = "ZLDATA";

// One entry of the locations table: the routine lies at load address + 0x1000 + offset.
struct BlockLocation {
  std::uint8_t id = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;

  friend bool operator==(const BlockLocation&, const BlockLocation&) = default;
};

enum class BlockForm { kSection, kAppended };

// Whether the debug-data stream is unpacked too (module descriptions made while gathering
// the modules list or the leak report skip it).
enum class BlockParts { kOptionsOnly, kWithDebugData };

struct ZentraOptionsBlock {
  BlockForm form = BlockForm::kSection;
  std::uint16_t version = kReporterBlockVersion;  // 600..602 already read as 6000..6002
  double date = 0;                      // days since 30 December 1899, fraction = time of day
  std::uint8_t leakSwitches = 0;        // byte 14 (section form)
  std::uint8_t leakFromMainModule = 0;  // byte 15 (section form)
  std::vector<BlockLocation> locations;
  std::vector<std::uint8_t> optionsStream;  // unpacked
  // The four stored bytes as a little-endian number (section form).
  std::optional<std::uint32_t> passwordCheck;
  // The module's debug-data stream; absent with BlockParts::kOptionsOnly.
  std::optional<std::vector<std::uint8_t>> debugData;
};

// Reads the section form from the section's bytes. Nothing when the magic is wrong, the
// version is below 6000 or above kReporterBlockVersion, any part is cut short, or an
// unpacking fails or gives nothing.
std::optional<ZentraOptionsBlock> parseSectionBlock(std::span<const std::uint8_t> block,
                                                    BlockParts parts);

// Where the appended form's data starts in `file`, by its trailer (the data size and a magic
// number in the last 8 bytes); nothing when the trailer is missing or names a size larger
// than the file.
std::optional<std::uint64_t> appendedBlockStart(const ByteSource& file);

// Reads the appended form at the end of `file`; nothing on any read error.
std::optional<ZentraOptionsBlock> parseAppendedBlock(const ByteSource& file, BlockParts parts);

// The block of a module file: its `ZLDATA` section when that starts with a magic number,
// otherwise the appended form. Nothing when neither is there or the one found is damaged.
std::optional<ZentraOptionsBlock> readModuleOptionsBlock(const ByteSource& file, BlockParts parts);
std::optional<ZentraOptionsBlock> readModuleOptionsBlock(const std::string& fileName,
                                                         BlockParts parts);

// Whether `check`, deciphered with `key`, is one of the two magic numbers.
bool passwordCheckMatches(std::uint32_t check, const CipherKey& key);

// The version as stored: 6000 to 6002 may be written as 600 to 602.
std::uint16_t blockVersionFromStored(std::uint16_t stored);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_OPTIONS_BLOCK_H_
