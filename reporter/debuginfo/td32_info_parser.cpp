/*
 * Reads TD32 debug data into tables at construction and answers address lookups from them. The
 * constructor walks a chain of subsection directories. Each 12-byte entry gives a subsection kind
 * and its byte range, and the module, aligned-symbol, source-module and names subsections are
 * parsed into modules_, symbols_, sourceModules_ and names_. Every read goes through a ByteReader
 * over a span clipped to the data, so a truncated field stops or skips a record. Lookups scan
 * these tables linearly and map stored name indexes to text through name().
 */
#include "reporter/debuginfo/td32_info_parser.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "reporter/support/ascii_case.h"

namespace zentralog {

namespace {

constexpr std::uint16_t kModuleSubsection = 0x120;
constexpr std::uint16_t kAlignedSymbolsSubsection = 0x125;
constexpr std::uint16_t kSourceModuleSubsection = 0x127;
constexpr std::uint16_t kNamesSubsection = 0x130;
constexpr std::uint16_t kDirectoryEntrySize = 12;

bool isSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 'F' && bytes[1] == 'B' && bytes[2] == '0' &&
         (bytes[3] == '9' || bytes[3] == 'A');
}

// The bytes of [offset, offset + size) within `data`, cut at its end.
std::span<const std::uint8_t> clippedSpan(std::span<const std::uint8_t> data, std::uint64_t offset,
                                          std::uint64_t size) {
  // An offset at or past the end gives an empty span, and the size is cut to what remains: offset
  // 900 and size 500 in 1000 bytes yield 100 bytes. Offset and size are never added, so large
  // values cannot wrap.
  if (offset >= data.size()) {
    return {};
  }
  return data.subspan(
      static_cast<std::size_t>(offset),
      static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - offset)));
}

// "@Unit1@TForm1@Button1Click$qqrp14System@TObject" -> "Unit1.TForm1.Button1Click".
std::string undecorated(std::string_view name) {
  // Drops the first character, which the caller has checked is '@', and cuts at the first '$'. An
  // '@' right before that '$' goes too, so "@Unit1@Foo@$bctr$qqrv" becomes "Unit1.Foo".
  std::string text(name.substr(1));
  if (const std::size_t dollar = text.find('$'); dollar != std::string::npos) {
    const bool atBefore = dollar > 0 && text[dollar - 1] == '@';
    text.resize(atBefore ? dollar - 1 : dollar);
  }
  std::replace(text.begin(), text.end(), '@', '.');
  // An empty part between two '@' becomes ".." after the replacement, and its second dot is turned
  // back into '@', so "A@@B" ends as "A.@B".
  for (std::size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at + 2)) {
    text[at + 1] = '@';
  }
  return text;
}

}  // namespace

bool TZLTD32InfoParser::IsTD32DebugInfoValid(std::span<const std::uint8_t> data) {
  if (data.size() <= 8) {
    return false;
  }
  // The last eight bytes hold a signature and a 32-bit distance, read in host byte order, back
  // from the end to the matching signature. With 1000 bytes and distance 1000 that signature sits
  // at offset 0. The distance must cover at least four bytes and stay inside the data.
  const std::span<const std::uint8_t> trailer = data.last(8);
  std::uint32_t distance;
  std::memcpy(&distance, trailer.data() + 4, sizeof(distance));
  return isSignature(trailer) && distance <= data.size() && distance >= 4 &&
         isSignature(data.subspan(data.size() - distance, 4));
}

TZLTD32InfoParser::TZLTD32InfoParser(std::span<const std::uint8_t> data) {
  parseDirectories(data);
}

void TZLTD32InfoParser::parseDirectories(std::span<const std::uint8_t> data) {
  ByteReader reader(data);
  // The first four bytes are the signature, and the u32 after them is the offset of the first
  // directory.
  std::optional<std::uint32_t> directory = reader.skip(4) ? reader.u32() : std::nullopt;
  std::set<std::uint32_t> visited;
  // Directories chain through their next offsets. Offset 0 ends the chain, and visited stops a
  // chain that loops back to a directory already read.
  while (directory && *directory != 0 && visited.insert(*directory).second) {
    if (!reader.seek(*directory)) {
      return;
    }
    // The 16-byte header holds the header size (ignored), the entry size, the entry count, the
    // next-directory offset and four skipped bytes.
    reader.u16();  // header size
    const std::optional<std::uint16_t> entrySize = reader.u16();
    const std::optional<std::uint32_t> entryCount = reader.u32();
    const std::optional<std::uint32_t> next = reader.u32();
    // No layout other than 12-byte entries is known: such a directory ends the reading.
    if (!reader.skip(4) || !entrySize || *entrySize != kDirectoryEntrySize || !entryCount) {
      return;
    }
    // Entries are read in sequence from this reader. The subsection parsers get their own clipped
    // readers, so they never move its position.
    for (std::uint32_t i = 0; i < *entryCount; ++i) {
      const std::optional<std::uint16_t> kind = reader.u16();
      reader.u16();  // module index
      const std::optional<std::uint32_t> offset = reader.u32();
      const std::optional<std::uint32_t> size = reader.u32();
      if (!kind || !offset || !size) {
        return;
      }
      // A subsection that runs past the data is cut at its end rather than dropped.
      const ByteReader subsection(clippedSpan(data, *offset, *size));
      switch (*kind) {
        case kModuleSubsection:
          parseModule(subsection);
          break;
        case kAlignedSymbolsSubsection:
          parseSymbols(subsection);
          break;
        case kSourceModuleSubsection:
          parseSourceModule(subsection);
          break;
        case kNamesSubsection:
          parseNames(subsection);
          break;
        default:
          break;
      }
    }
    directory = next;
  }
}

void TZLTD32InfoParser::parseModule(ByteReader subsection) {
  // The segment count sits at byte 4 and the name index at byte 8. The segment table starts at
  // byte 28, with 12-byte rows of segment, flags, offset and size.
  if (!subsection.seek(4)) {
    return;
  }
  const std::optional<std::uint16_t> segmentCount = subsection.u16();
  const std::optional<std::uint32_t> nameIndex =
      subsection.skip(2) ? subsection.u32() : std::nullopt;
  if (!segmentCount || !nameIndex || !subsection.seek(28)) {
    return;
  }
  ModuleInfo module{*nameIndex, {}};
  for (std::uint16_t i = 0; i < *segmentCount; ++i) {
    subsection.u16();  // segment
    subsection.u16();  // flags
    const std::optional<std::uint32_t> offset = subsection.u32();
    const std::optional<std::uint32_t> size = subsection.u32();
    // A truncated row ends the table, but the module is still kept with the segments read so far,
    // even with none.
    if (!offset || !size) {
      break;
    }
    module.segments.push_back({*offset, *size});
  }
  modules_.push_back(std::move(module));
}

void TZLTD32InfoParser::parseSymbols(ByteReader subsection) {
  // Records start after a four-byte header. Each one begins with a 16-bit length that excludes
  // itself, so the next record is at at + length + 2. The walk always moves forward and ends once
  // seek fails past the end.
  std::size_t at = 4;
  while (subsection.seek(at)) {
    const std::optional<std::uint16_t> length = subsection.u16();
    const std::optional<std::uint16_t> kind = subsection.u16();
    if (!length || !kind) {
      return;
    }
    const auto symbolKind = static_cast<SymbolKind>(*kind);
    switch (symbolKind) {
      case SymbolKind::kLocalProc:
      case SymbolKind::kGlobalProc: {
        // The lambda seeks this copy. The fields 16, 28 and 40 bytes into the record are the size,
        // start offset and name index, and a field past the end reads as 0.
        ByteReader fields = subsection;
        const auto fieldAt = [&fields, at](std::size_t field) -> std::uint32_t {
          return fields.seek(at + field) ? fields.u32().value_or(0) : 0;
        };
        const SymbolInfo symbol{symbolKind, fieldAt(16), fieldAt(28), fieldAt(40)};
        symbols_.push_back(symbol);
        break;
      }
      case SymbolKind::kConstant:
      case SymbolKind::kUdt:
      case SymbolKind::kObjName:
      case SymbolKind::kLocalData:
      case SymbolKind::kGlobalData:
      case SymbolKind::kPublic:
      case SymbolKind::kWith:
      case SymbolKind::kLabel:
      case SymbolKind::kVftPath:
        // These kinds carry no size or offset, so they never match a procedure lookup; they only
        // count in symbolCount().
        symbols_.push_back({symbolKind});
        break;
      // Unknown kinds are not stored but still advance by their length.
      default:
        break;
    }
    at += std::size_t{*length} + 2;
  }
}

void TZLTD32InfoParser::parseSourceModule(ByteReader subsection) {
  // A file count and a second 16-bit field that must be present come first. Then come one 32-bit
  // offset per file, relative to the subsection.
  const std::optional<std::uint16_t> fileCount = subsection.u16();
  if (!fileCount || !subsection.u16()) {
    return;
  }
  std::vector<std::uint32_t> files;
  for (std::uint16_t i = 0; i < *fileCount; ++i) {
    const std::optional<std::uint32_t> offset = subsection.u32();
    if (!offset) {
      break;
    }
    files.push_back(*offset);
  }
  for (const std::uint32_t fileOffset : files) {
    ByteReader file = subsection;
    if (!file.seek(fileOffset)) {
      continue;
    }
    const std::optional<std::uint16_t> segmentCount = file.u16();
    const std::optional<std::uint32_t> nameIndex = file.u32();
    // A name index of 0 would map to the empty name, so such a file is skipped.
    if (!segmentCount || !nameIndex || *nameIndex == 0) {
      continue;
    }
    SourceModuleInfo source{*nameIndex, {}, {}};
    std::vector<std::uint32_t> blocks;
    // After the header come segmentCount block offsets, then segmentCount start/end pairs. A value
    // that cannot be read is dropped, not kept as zero.
    for (std::uint16_t i = 0; i < *segmentCount; ++i) {
      if (const std::optional<std::uint32_t> block = file.u32()) {
        blocks.push_back(*block);
      }
    }
    for (std::uint16_t i = 0; i < *segmentCount; ++i) {
      const std::optional<std::uint32_t> start = file.u32();
      const std::optional<std::uint32_t> end = file.u32();
      if (start && end) {
        source.ranges.emplace_back(*start, *end);
      }
    }
    for (const std::uint32_t blockOffset : blocks) {
      ByteReader block = subsection;
      if (!block.seek(blockOffset) || !block.u16()) {
        continue;
      }
      const std::optional<std::uint16_t> pairCount = block.u16();
      if (!pairCount) {
        continue;
      }
      // A block holds all its 32-bit offsets first and then all its 16-bit line numbers. A block
      // too short for both arrays is skipped whole.
      const std::optional<std::span<const std::uint8_t>> offsets = block.bytes(*pairCount * 4u);
      const std::optional<std::span<const std::uint8_t>> lines = block.bytes(*pairCount * 2u);
      if (!offsets || !lines) {
        continue;
      }
      for (std::uint16_t k = 0; k < *pairCount; ++k) {
        std::uint32_t offset;
        std::uint16_t line;
        std::memcpy(&offset, offsets->data() + 4 * k, sizeof(offset));
        std::memcpy(&line, lines->data() + 2 * k, sizeof(line));
        // Pairs keep their stored order; LineNumberAt scans them as stored.
        source.lines.push_back({line, offset});
      }
    }
    sourceModules_.push_back(std::move(source));
  }
}

void TZLTD32InfoParser::parseNames(ByteReader subsection) {
  // Indexes count from 1 because names_ starts with one empty string. Each name is a length byte,
  // that many bytes and one skipped byte. A truncated name ends the table and keeps the earlier
  // names.
  const std::optional<std::uint32_t> count = subsection.u32();
  for (std::uint32_t i = 0; count && i < *count; ++i) {
    const std::optional<std::uint8_t> length = subsection.u8();
    const std::optional<std::span<const std::uint8_t>> text =
        length ? subsection.bytes(*length) : std::nullopt;
    if (!text || !subsection.skip(1)) {
      return;
    }
    names_.emplace_back(text->begin(), text->end());
  }
}

std::string TZLTD32InfoParser::name(std::uint32_t index) const {
  // Index 0 and any index past the table give an empty string.
  return index < names_.size() ? names_[index] : std::string();
}

TZLTD32InfoParser::ModuleSegment TZLTD32InfoParser::segmentAt(std::uint32_t offset) const {
  for (const ModuleInfo& module : modules_) {
    for (const Segment& segment : module.segments) {
      // Offset 0x1000 with size 0x100 covers 0x1000 through 0x1100. The first test keeps the
      // subtraction from wrapping.
      if (segment.offset <= offset && segment.size >= offset - segment.offset) {
        return {&module, &segment};
      }
    }
  }
  return {};
}

const TZLTD32InfoParser::SourceModuleInfo* TZLTD32InfoParser::sourceModuleAt(
    std::uint32_t offset) const {
  for (const SourceModuleInfo& source : sourceModules_) {
    for (const auto& [start, end] : source.ranges) {
      // Unlike module segments, these ranges exclude their end. The first source module in parse
      // order wins.
      if (start <= offset && offset < end) {
        return &source;
      }
    }
  }
  return nullptr;
}

std::string TZLTD32InfoParser::UnitNameAt(std::uint32_t offset) const {
  const ModuleInfo* module = segmentAt(offset).module;
  return module ? name(module->nameIndex) : std::string();
}

std::optional<std::uint32_t> TZLTD32InfoParser::UnitStartAt(std::uint32_t offset) const {
  const Segment* segment = segmentAt(offset).segment;
  return segment ? std::optional<std::uint32_t>(segment->offset) : std::nullopt;
}

std::optional<NameAtOffset> TZLTD32InfoParser::ProcedureNameAt(std::uint32_t offset) const {
  for (const SymbolInfo& symbol : symbols_) {
    // Only a procedure whose [offset, offset + size) holds the address matches, so a size of 0
    // never does. The first match in record order is returned.
    if ((symbol.kind != SymbolKind::kLocalProc && symbol.kind != SymbolKind::kGlobalProc) ||
        offset < symbol.offset || offset - symbol.offset >= symbol.size) {
      continue;
    }
    std::string procedure = name(symbol.nameIndex);
    // A decorated name is undecorated. When it begins with the unit name in any letter case, it
    // loses that prefix and the next character: with unit "Unit1", "Unit1.TForm1.Button1Click"
    // becomes "TForm1.Button1Click".
    if (!procedure.empty() && procedure[0] == '@') {
      procedure = undecorated(procedure);
      const std::string unit = UnitNameAt(offset);
      if (!unit.empty() && startsWithIgnoringCase(procedure, unit)) {
        procedure.erase(0, std::min(procedure.size(), unit.size() + 1));
      }
    }
    // The displacement is counted from the procedure's start.
    return NameAtOffset{std::move(procedure), offset - symbol.offset};
  }
  return std::nullopt;
}

std::string TZLTD32InfoParser::SourceNameAt(std::uint32_t offset) const {
  const SourceModuleInfo* source = sourceModuleAt(offset);
  return source ? name(source->nameIndex) : std::string();
}

LineAtOffset TZLTD32InfoParser::LineNumberAt(std::uint32_t offset) const {
  const SourceModuleInfo* source = sourceModuleAt(offset);
  if (source == nullptr) {
    return {};
  }
  const std::vector<LineInfo>& lines = source->lines;
  // An exact offset returns its line with displacement 0, taking the first match in stored order.
  for (const LineInfo& entry : lines) {
    if (entry.offset == offset) {
      return {static_cast<std::int32_t>(entry.line), 0};
    }
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i - 1].offset < offset && lines[i].offset > offset) {
      return {static_cast<std::int32_t>(lines[i - 1].line), offset - lines[i - 1].offset};
    }
  }
  return {};
}

}  // namespace zentralog
