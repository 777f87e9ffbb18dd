#include "reporter/debuginfo/embedded_debug_data.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "reporter/config/cipher.h"
#include "reporter/debuginfo/byte_reader.h"
#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/code_reader.h"
#include "reporter/support/base64.h"

namespace zentralog {

namespace {

// Code offsets count from the module's load address plus the first page.
constexpr std::uintptr_t kFirstSectionOffset = 0x1000;

struct LineStep {
  std::int32_t line = 0;
  std::uint32_t code = 0;
  bool newProcedure = false;
};

// Decodes one line record (its flag byte picks one of four forms).
std::optional<LineStep> readLineStep(ByteReader& reader, std::uint16_t version) {
  const std::optional<std::uint8_t> flag = reader.u8();
  if (!flag) {
    return std::nullopt;
  }
  const std::uint32_t f = *flag;
  if ((f & 1) == 0) {
    return LineStep{static_cast<std::int32_t>((f >> 6) + 1), ((f >> 1) & 0x1F) + 1, false};
  }
  if ((f & 2) == 0) {
    return LineStep{static_cast<std::int32_t>((f >> 5) + 1), ((f >> 2) & 0x07) + 1, true};
  }
  const bool newProcedure = (f & 4) != 0;
  if ((f & 8) == 0) {
    const std::optional<std::uint8_t> high = reader.u8();
    if (!high) {
      return std::nullopt;
    }
    const std::uint32_t word = f | (static_cast<std::uint32_t>(*high) << 8);
    return LineStep{static_cast<std::int32_t>(((word >> 11) & 0x1F) + 1), ((word >> 4) & 0x7F) + 1,
                    newProcedure};
  }
  const std::optional<std::span<const std::uint8_t>> rest = reader.bytes(3);
  if (!rest) {
    return std::nullopt;
  }
  const std::uint32_t dword = f | (static_cast<std::uint32_t>((*rest)[0]) << 8) |
                              (static_cast<std::uint32_t>((*rest)[1]) << 16) |
                              (static_cast<std::uint32_t>((*rest)[2]) << 24);
  if ((dword >> 4) == 0x0FFEFFFE && version >= 423) {
    const std::optional<std::uint16_t> lineMinusOne = reader.u16();
    const std::optional<std::uint16_t> codeMinusOne = reader.u16();
    if (!lineMinusOne || !codeMinusOne) {
      return std::nullopt;
    }
    return LineStep{static_cast<std::int16_t>(*lineMinusOne + 1),
                    static_cast<std::uint32_t>(*codeMinusOne) + 1, newProcedure};
  }
  const std::uint32_t codeField = dword >> 20;
  return LineStep{static_cast<std::int16_t>(((dword >> 4) & 0xFFFF) + 1),
                  codeField == 0xFFF ? 0 : codeField + 1, newProcedure};
}

// One stored name part turned into text as the version and password say.
std::string namePartText(std::span<const std::uint8_t> stored, const EmbeddedDebugData& data) {
  if (data.version < 500) {
    std::string text(stored.begin(), stored.end());
    for (char& c : text) {
      c = static_cast<char>(c ^ 0x62);
    }
    return text;
  }
  if (!data.passwordValid) {
    return "?" + EncodeBase64(stored);
  }
  std::vector<std::uint8_t> plain(stored.begin(), stored.end());
  decipherBytes(plain);
  return std::string(plain.begin(), plain.end());
}

// One length-prefixed part of a name; from version 502 a length with bit 7 set says that a
// further part follows.
struct NamePart {
  std::span<const std::uint8_t> stored;
  bool chained = false;
};

// The part at the reader's position; nullopt when the stream ends inside it.
std::optional<NamePart> readNamePart(ByteReader& reader, std::uint16_t version) {
  const std::optional<std::uint8_t> length = reader.u8();
  if (!length) {
    return std::nullopt;
  }
  const bool chained = version >= 502 && (*length & 0x80) != 0;
  const std::optional<std::span<const std::uint8_t>> stored =
      reader.bytes(chained ? (*length & 0x7F) : *length);
  if (!stored) {
    return std::nullopt;
  }
  return NamePart{*stored, chained};
}

// A name: its parts joined with ".". Iterative, so a long chain in a damaged stream cannot
// exhaust the stack.
std::optional<std::string> readName(ByteReader& reader, const EmbeddedDebugData& data) {
  std::string name;
  for (;;) {
    const std::optional<NamePart> part = readNamePart(reader, data.version);
    if (!part) {
      return std::nullopt;
    }
    name += namePartText(part->stored, data);
    if (!part->chained) {
      return name;
    }
    name += '.';
  }
}

struct ProcedureName {
  std::string className;
  std::string procedureName;
};

// ".Method" continues the last named class; "Class.Method" names one; a leading "@" of the
// procedure becomes "_".
ProcedureName splitProcedureName(const std::string& name, std::string& lastClass) {
  ProcedureName result;
  if (!name.empty() && name[0] == '.') {
    result.className = lastClass;
    result.procedureName = name.substr(1);
  } else if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
    result.className = name.substr(0, dot);
    result.procedureName = name.substr(dot + 1);
    lastClass = result.className;
  } else {
    result.procedureName = name;
  }
  if (!result.procedureName.empty() && result.procedureName[0] == '@') {
    result.procedureName[0] = '_';
  }
  return result;
}

// Skips a name without turning it into text; false when the stream ends inside it.
bool skipName(ByteReader& reader, std::uint16_t version) {
  for (;;) {
    const std::optional<NamePart> part = readNamePart(reader, version);
    if (!part) {
      return false;
    }
    if (!part->chained) {
      return true;
    }
  }
}

// A unit header's bytes at the least: a one-byte name and four 32-bit numbers.
constexpr std::size_t kSmallestUnitHeader = 1 + 4 * 4;

struct UnitHeader {
  std::size_t position = 0;  // of the name
  std::uint32_t firstLine = 0;
  std::uint32_t startOffset = 0;
  std::uint32_t codeSize = 0;
  std::size_t recordsStart = 0;
  std::size_t recordsEnd = 0;

  bool covers(std::uint64_t offset) const {
    return codeSize != 0 && offset >= startOffset && offset - startOffset < codeSize;
  }
};

// The header at the reader's position, its name skipped; the reader ends at the records.
std::optional<UnitHeader> readUnitHeader(ByteReader& reader, std::uint16_t version) {
  UnitHeader header;
  header.position = reader.position();
  if (!skipName(reader, version)) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> firstLine = reader.u32();
  const std::optional<std::uint32_t> startOffset = reader.u32();
  const std::optional<std::uint32_t> codeSize = reader.u32();
  const std::optional<std::uint32_t> recordsLength = reader.u32();
  if (!firstLine || !startOffset || !codeSize || !recordsLength) {
    return std::nullopt;
  }
  header.firstLine = *firstLine;
  header.startOffset = *startOffset;
  header.codeSize = *codeSize;
  header.recordsStart = reader.position();
  header.recordsEnd = reader.position() + std::min<std::size_t>(*recordsLength, reader.remaining());
  return header;
}

// The unit's name as the lookup shows it: "p" inserted after the "?" of an undecipherable
// name, ".pas" added to a deciphered name without extension.
std::optional<std::string> unitName(std::span<const std::uint8_t> stream, const UnitHeader& unit,
                                    const EmbeddedDebugData& data) {
  ByteReader reader(stream);
  reader.seek(unit.position);
  std::optional<std::string> name = readName(reader, data);
  if (!name) {
    return std::nullopt;
  }
  if (!data.passwordValid) {
    name->insert(std::min<std::size_t>(1, name->size()), "p");
  } else if (name->find('.') == std::string::npos) {
    *name += ".pas";
  }
  return name;
}

// Reads past the optional block that versions 405 to 499 put before the unit count.
bool skipLeadingBlock(ByteReader& reader, std::uint16_t version) {
  if (version < 405 || version > 499) {
    return true;
  }
  const std::optional<std::uint32_t> skipped = reader.u32();
  return skipped && reader.skip(*skipped);
}

// The unit count the stream gives; nothing when the stream ends before it.
std::optional<std::uint32_t> readUnitCount(ByteReader& reader, std::uint16_t version) {
  return skipLeadingBlock(reader, version) ? reader.u32() : std::nullopt;
}

// Calls `visit(reader, header, order)` for the units of the stream in stream order, the
// reader standing at the unit's records, until a call returns true; then returns true.
// False when no call did, the walk having ended at the last unit or at damaged data.
template <typename Visit>
bool visitUnits(std::span<const std::uint8_t> stream, std::uint16_t version, Visit visit) {
  ByteReader reader(stream);
  const std::optional<std::uint32_t> unitCount = readUnitCount(reader, version);
  for (std::uint32_t i = 0; unitCount && i < *unitCount; ++i) {
    const std::optional<UnitHeader> unit = readUnitHeader(reader, version);
    if (!unit) {
      return false;
    }
    if (visit(reader, *unit, i)) {
      return true;
    }
    reader.seek(unit->recordsEnd);
  }
  return false;
}

// Walks the line records of the unit that covers `address`.
class UnitWalk {
 public:
  UnitWalk(const EmbeddedDebugData& data, const UnitHeader& unit, std::string name,
           const CodeReader* code)
      : data_(data),
        unit_(unit),
        name_(std::move(name)),
        code_(code),
        line_(static_cast<std::int32_t>(unit.firstLine)),
        offset_(unit.startOffset) {}

  bool locate(ByteReader& reader, std::uintptr_t address, TCodeLocation& result) {
    while (reader.position() < unit_.recordsEnd) {
      const std::optional<LineStep> step = readLineStep(reader, data_.version);
      if (!step || reader.position() > unit_.recordsEnd) {
        break;
      }
      // Damaged data may step past the int32 range: wrap instead of overflowing.
      const auto newLine = static_cast<std::int32_t>(std::int64_t{line_} + step->line);
      const std::uint64_t newOffset = offset_ + step->code;
      ProcedureName next;
      if (step->newProcedure) {
        const std::optional<std::string> name = readName(reader, data_);
        if (!name) {
          break;
        }
        next = splitProcedureName(*name, lastClass_);
        pendingStartLine_ = newLine;
        pendingStartAddress_ = addressOf(newOffset);
        anyProcedureStarted_ = true;
        if (!procedureNamed_) {
          current_ = next;
          procedureNamed_ = true;
        }
      }
      if (newOffset > offset_ && inRange(address, offset_, newOffset - 1)) {
        fill(address, result);
        return true;
      }
      if (step->newProcedure) {
        current_ = std::move(next);
        ownerKnown_ = true;
        ownerStartLine_ = pendingStartLine_;
        ownerStartAddress_ = pendingStartAddress_;
      }
      line_ = newLine;
      offset_ = newOffset;
    }
    const std::uint64_t unitEnd =
        static_cast<std::uint64_t>(unit_.startOffset) + unit_.codeSize;  // one past the end
    if (unitEnd > offset_ && inRange(address, offset_, unitEnd - 1)) {
      fill(address, result);
      return true;
    }
    return false;
  }

 private:
  std::uintptr_t addressOf(std::uint64_t offset) const {
    return data_.moduleHandle + kFirstSectionOffset + static_cast<std::uintptr_t>(offset);
  }
  bool inRange(std::uintptr_t address, std::uint64_t first, std::uint64_t last) const {
    return address >= addressOf(first) && address <= addressOf(last);
  }

  void fill(std::uintptr_t address, TCodeLocation& result) const {
    result.detail = dlLine;
    result.address = address;
    result.setUnit(name_);
    result.setClass(current_.className);
    result.setProcedure(current_.procedureName);
    result.line = line_;
    result.linesFromProcedureStart = linesFromStart();
  }

  std::uint32_t linesFromStart() const {
    if (!anyProcedureStarted_) {
      return 0;
    }
    // Before the unit's first procedure start there is no owner: the distance is 0 and the
    // prologue that counts is the one of the procedure whose record is being read.
    const std::int64_t distance = ownerKnown_ ? std::int64_t{line_} - ownerStartLine_ : 0;
    const std::uintptr_t start = ownerKnown_ ? ownerStartAddress_ : pendingStartAddress_;
    const std::string& name = current_.procedureName;
    const bool extraLine = name == "Finalization" ||
                           (name != "Initialization" && !startsWithFramePrologue(code_, start));
    const std::int64_t value = distance + (extraLine ? 1 : 0);
    return value < 0 ? 0 : static_cast<std::uint32_t>(value);
  }

  const EmbeddedDebugData& data_;
  const UnitHeader& unit_;
  std::string name_;
  const CodeReader* code_;
  std::int32_t line_;
  std::uint64_t offset_;
  ProcedureName current_;
  bool procedureNamed_ = false;
  std::string lastClass_;
  bool anyProcedureStarted_ = false;
  bool ownerKnown_ = false;
  std::int32_t ownerStartLine_ = 0;
  std::uintptr_t ownerStartAddress_ = 0;
  std::int32_t pendingStartLine_ = 0;
  std::uintptr_t pendingStartAddress_ = 0;
};

}  // namespace

bool startsWithFramePrologue(const CodeReader* code, std::uintptr_t address) {
  if (code == nullptr) {
    return false;
  }
  static constexpr std::array<std::uint8_t, 4> kEndbr64 = {0xF3, 0x0F, 0x1E, 0xFA};
  std::array<std::uint8_t, 4> bytes{};
  if (!code->readCode(address, std::span(bytes).first(1))) {
    return false;
  }
  if (bytes[0] == 0x53) {
    return true;
  }
  if (code->readCode(address, bytes) && bytes == kEndbr64) {
    address += kEndbr64.size();
  }
  if (code->readCode(address, std::span(bytes).first(3)) && bytes[0] == 0x55 && bytes[1] == 0x8B &&
      bytes[2] == 0xEC) {
    return true;
  }
  return code->readCode(address, bytes) && bytes[0] == 0x55 && bytes[1] == 0x48 &&
         bytes[2] == 0x89 && bytes[3] == 0xE5;
}

void EmbeddedUnitIndex::build(const EmbeddedDebugData& data) {
  *this = EmbeddedUnitIndex();
  built_ = true;
  // Room for every unit at once: a stream has many, and growing the table step by step
  // would copy it into fresh pages again and again. A damaged count is held to the units
  // the stream can hold.
  ByteReader counter(data.stream);
  const std::size_t roomFor = data.stream.size() / kSmallestUnitHeader;
  byStart_.reserve(
      std::min<std::size_t>(readUnitCount(counter, data.version).value_or(0), roomFor));
  visitUnits(
      data.stream, data.version, [this](ByteReader&, const UnitHeader& unit, std::uint32_t order) {
        if (unit.codeSize != 0) {
          byStart_.push_back({unit.startOffset, std::uint64_t{unit.startOffset} + unit.codeSize,
                              order, unit.position});
        }
        return false;
      });
  // The build step writes the units in address order: sorting is needed only for a stream
  // that was written otherwise.
  const auto byStart = [](const Entry& a, const Entry& b) { return a.start < b.start; };
  if (!std::is_sorted(byStart_.begin(), byStart_.end(), byStart)) {
    std::sort(byStart_.begin(), byStart_.end(), byStart);
  }
  endsSoFar_.reserve(byStart_.size());
  std::uint64_t highest = 0;
  for (const Entry& entry : byStart_) {
    highest = std::max(highest, entry.end);
    endsSoFar_.push_back(highest);
  }
}

std::optional<std::size_t> EmbeddedUnitIndex::unitCovering(std::uint64_t offset) const {
  // Units that start at or before the offset, scanned back while one of them may still
  // reach it; the earliest in stream order wins.
  auto after =
      std::upper_bound(byStart_.begin(), byStart_.end(), offset,
                       [](std::uint64_t value, const Entry& e) { return value < e.start; });
  const Entry* best = nullptr;
  for (auto i = static_cast<std::size_t>(after - byStart_.begin());
       i > 0 && endsSoFar_[i - 1] > offset; --i) {
    const Entry& entry = byStart_[i - 1];
    if (entry.end > offset && (best == nullptr || entry.order < best->order)) {
      best = &entry;
    }
  }
  return best ? std::optional<std::size_t>(best->headerPosition) : std::nullopt;
}

bool locateInEmbeddedData(const EmbeddedDebugData& data, std::uintptr_t address,
                          const CodeReader* code, TCodeLocation& result,
                          const EmbeddedUnitIndex* index) {
  if (data.stream.empty() || address < data.moduleHandle + kFirstSectionOffset) {
    return false;
  }
  if (data.version >= 500 && data.passwordValid) {
    setCipherPassword(data.password);
  }
  const std::uint64_t offset = address - data.moduleHandle - kFirstSectionOffset;
  const auto walkUnit = [&](ByteReader& reader, const UnitHeader& unit) {
    std::optional<std::string> name = unitName(data.stream, unit, data);
    reader.seek(unit.recordsStart);
    return name && UnitWalk(data, unit, std::move(*name), code).locate(reader, address, result);
  };
  if (index != nullptr && index->built()) {
    ByteReader reader(data.stream);
    const std::optional<std::size_t> position = index->unitCovering(offset);
    if (!position || !reader.seek(*position)) {
      return false;
    }
    const std::optional<UnitHeader> unit = readUnitHeader(reader, data.version);
    return unit && walkUnit(reader, *unit);
  }
  return visitUnits(data.stream, data.version,
                    [&](ByteReader& reader, const UnitHeader& unit, std::uint32_t) {
                      return unit.covers(offset) && walkUnit(reader, unit);
                    });
}

}  // namespace zentralog
