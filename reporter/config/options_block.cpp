/*
 * Locates and decodes a module's options block. readModuleOptionsBlock first looks for the ZLDATA
 * section and uses it when it starts with a magic number; otherwise it reads the appended form
 * through its trailer. The section form carries a header, a locations table, a zlib-packed options
 * stream, a password check and packed debug data. The appended form carries a header, an unpacked
 * options stream whose end is found by loading it, and length-prefixed debug data. Any cut-short
 * read ends the parse with nothing.
 */
#include "reporter/config/options_block.h"

#include <array>
#include <bit>

#include "reporter/config/elf_section.h"
#include "reporter/config/options_stream.h"
#include "reporter/config/zentra_module_options.h"
#include "reporter/config/zlib_stream.h"

namespace zentralog {

namespace {

// One byte of id and two 4-byte numbers.
constexpr std::size_t kLocationSize = 9;
// The appended form ends with its data size and a magic number.
constexpr std::size_t kTrailerSize = 8;
// Lower bound for the section form only; the appended form has none.
constexpr std::uint16_t kFirstSectionLayoutVersion = 6000;
// The options come first in the section form, and they and the locations table take a few
// kilobytes: reading this much first spares reading the debug data that follows.
constexpr std::uint64_t kOptionsPrefixSize = 64 * 1024;

bool isMagic(std::uint32_t value) {
  return value == kBlockMagic || value == kBlockMagicOld;
}

double readDate(OptionsStreamReader& reader) {
  // The low word comes first; the 64 bits are the double's own bits.
  const std::uint64_t low = reader.getU32();
  const std::uint64_t high = reader.getU32();
  return std::bit_cast<double>(low | (high << 32));
}

// Reads a 32-bit length L and keeps the L bytes that follow.
std::vector<std::uint8_t> readDebugData(OptionsStreamReader& reader) {
  const std::span<const std::uint8_t> bytes = reader.getBytes(reader.getU32());
  return {bytes.begin(), bytes.end()};
}

std::optional<std::uint16_t> acceptedVersion(std::uint16_t stored) {
  // Stored 601 gives 6001 and is accepted; 5999 and 6007 are rejected.
  const std::uint16_t version = blockVersionFromStored(stored);
  if (version < kFirstSectionLayoutVersion || version > kReporterBlockVersion) {
    return std::nullopt;
  }
  return version;
}

}  // namespace

std::uint16_t blockVersionFromStored(std::uint16_t stored) {
  // Only 600 to 602 are mapped; 603 stays 603.
  return stored >= 600 && stored <= 602 ? static_cast<std::uint16_t>(6000 + (stored - 600))
                                        : stored;
}

std::optional<ZentraOptionsBlock> parseSectionBlock(std::span<const std::uint8_t> bytes,
                                                    BlockParts parts) {
  try {
    OptionsStreamReader reader(bytes);
    if (!isMagic(reader.getU32())) {
      return std::nullopt;
    }
    ZentraOptionsBlock block;
    block.form = BlockForm::kSection;
    const auto version = acceptedVersion(reader.getU16());
    if (!version) {
      return std::nullopt;
    }
    block.version = *version;
    block.date = readDate(reader);
    block.leakSwitches = reader.getU8();
    block.leakFromMainModule = reader.getU8();
    // The table gets its own reader, so bytes fewer than one entry at its end are dropped: 20
    // bytes give two entries.
    OptionsStreamReader table(reader.getBytes(reader.getU32()));
    while (table.remaining() >= kLocationSize) {
      BlockLocation location;
      location.id = table.getU8();
      location.offset = table.getU32();
      location.length = table.getU32();
      block.locations.push_back(location);
    }
    auto options = unpackZlib(reader.getBytes(reader.getU32()));
    if (!options || options->empty()) {
      return std::nullopt;
    }
    block.optionsStream = std::move(*options);
    // Read even for options only, so a prefix cut off before the check fails the parse, and
    // readModuleOptionsBlock then reads the whole section.
    block.passwordCheck = reader.getU32();
    if (parts == BlockParts::kWithDebugData) {
      // The debug data takes every byte left in the section.
      block.debugData = unpackZlibCounted(reader.getBytes(reader.remaining()));
      if (!block.debugData) {
        return std::nullopt;
      }
    }
    return block;
  } catch (const StreamTruncated&) {
    return std::nullopt;
  }
}

std::optional<std::uint64_t> appendedBlockStart(const ByteSource& file) {
  const std::uint64_t size = file.size();
  std::array<std::uint8_t, kTrailerSize> trailer;
  if (size < trailer.size() || !file.readAt(size - trailer.size(), trailer)) {
    return std::nullopt;
  }
  OptionsStreamReader trailerReader(trailer);
  const std::uint32_t dataSize = trailerReader.getU32();
  // Checking against size minus the trailer keeps the subtraction below from wrapping. A 1000-byte
  // file naming 200 bytes starts its data at 792.
  if (!isMagic(trailerReader.getU32()) || dataSize > size - trailer.size()) {
    return std::nullopt;
  }
  return size - trailer.size() - dataSize;
}

std::optional<ZentraOptionsBlock> parseAppendedBlock(const ByteSource& file, BlockParts parts) {
  const std::optional<std::uint64_t> start = appendedBlockStart(file);
  if (!start) {
    return std::nullopt;
  }
  try {
    // The data range stops before the trailer.
    const auto data = file.readRange(*start, file.size() - kTrailerSize - *start);
    if (!data) {
      return std::nullopt;
    }
    OptionsStreamReader reader(*data);
    ZentraOptionsBlock block;
    block.form = BlockForm::kAppended;
    block.version = blockVersionFromStored(reader.getU16());
    if (block.version > kReporterBlockVersion) {
      return std::nullopt;
    }
    block.date = readDate(reader);
    // The options stream is stored unpacked and carries no length: reading it is the only
    // way to find where the debug data starts.
    const std::span<const std::uint8_t> rest = reader.getBytes(reader.remaining());
    // A throwaway record with notify off; loading it reports how many bytes the options stream
    // used.
    TZentraModuleOptions probe({}, /*notify=*/false);
    std::size_t optionsLength = 0;
    if (!probe.LoadFromStream(rest, &optionsLength)) {
      return std::nullopt;
    }
    // Only the consumed bytes are kept; what follows is the length-prefixed debug data.
    block.optionsStream.assign(rest.begin(), rest.begin() + static_cast<long>(optionsLength));
    if (parts == BlockParts::kWithDebugData) {
      OptionsStreamReader debugReader(rest.subspan(optionsLength));
      block.debugData = readDebugData(debugReader);
    }
    return block;
  } catch (const StreamTruncated&) {
    return std::nullopt;
  }
}

std::optional<ZentraOptionsBlock> readModuleOptionsBlock(const ByteSource& file, BlockParts parts) {
  if (const auto section = findElfSection(file, kOptionsSectionName)) {
    std::array<std::uint8_t, 4> magic;
    if (section->size >= magic.size() && file.readAt(section->offset, magic) &&
        isMagic(OptionsStreamReader(magic).getU32())) {
      // The prefix is tried only for options only and sections over 64 KiB. A failed prefix parse
      // falls through to reading the whole section.
      if (parts == BlockParts::kOptionsOnly && section->size > kOptionsPrefixSize) {
        const auto prefix = file.readRange(section->offset, kOptionsPrefixSize);
        if (auto block = prefix ? parseSectionBlock(*prefix, parts) : std::nullopt) {
          return block;
        }
      }
      const auto bytes = file.readRange(section->offset, section->size);
      // A section that starts with a magic number but is damaged gives nothing; the appended form
      // is not tried then.
      return bytes ? parseSectionBlock(*bytes, parts) : std::nullopt;
    }
  }
  // Reached when the section is missing, too short, unreadable or lacks the magic number.
  return parseAppendedBlock(file, parts);
}

std::optional<ZentraOptionsBlock> readModuleOptionsBlock(const std::string& fileName,
                                                         BlockParts parts) {
  FileByteSource file;
  if (!file.open(fileName)) {
    return std::nullopt;
  }
  return readModuleOptionsBlock(file, parts);
}

bool passwordCheckMatches(std::uint32_t check, const CipherKey& key) {
  std::vector<std::uint8_t> bytes;
  // The check goes through the same 4-byte stream form, is deciphered in place, and is read back;
  // either magic number counts as a match.
  OptionsStreamWriter(bytes).putU32(check);
  decipherBytes(key, bytes);
  return isMagic(OptionsStreamReader(bytes).getU32());
}

}  // namespace zentralog
