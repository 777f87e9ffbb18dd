// Reads the segments, public procedures and line numbers of a linker map file.
#ifndef REPORTER_DEBUGINFO_MAP_SCANNER_H_
#define REPORTER_DEBUGINFO_MAP_SCANNER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/debuginfo/abstract_map_parser.h"
#include "reporter/debuginfo/debug_info_source.h"

namespace zentralog {

// Scans the whole text when constructed; keeps only segment 1 of the code. Names stay
// positions in the text until a lookup returns them. Any text is accepted: what does not
// parse is skipped.
class TZLMapScanner final : public TZLAbstractMapParser, public TZLDebugInfoReader {
 public:
  explicit TZLMapScanner(std::string text);

  // TZLDebugInfoReader:
  std::string UnitNameAt(std::uint32_t offset) const override;
  std::optional<NameAtOffset> ProcedureNameAt(std::uint32_t offset) const override;
  LineAtOffset LineNumberAt(std::uint32_t offset) const override;
  std::string SourceNameAt(std::uint32_t offset) const override;
  std::optional<std::uint32_t> UnitStartAt(std::uint32_t offset) const override;

  // Line-number pairs dropped for breaking the ascending order or leaving the code.
  std::size_t lineErrors() const { return lineErrors_; }

 private:
  struct Segment {
    std::uint32_t start;
    std::uint32_t end;  // inclusive
    std::size_t unitName;
  };
  struct OffsetEntry {
    std::uint32_t offset;
    std::size_t value;  // a name's position in the text, or a line number
  };
  struct Address {
    std::uint32_t segment;
    std::uint32_t offset;
  };

  class Cursor;

  void scan();
  void readSegments(Cursor& cursor);
  void readPublicsByValue(Cursor& cursor);
  void readLineNumbers(Cursor& cursor);
  void offerLine(const Address& address, std::uint32_t line);
  std::string nameAt(std::size_t position) const;
  // The entry with the largest offset not above `offset`, in the unit holding `offset`.
  const OffsetEntry* entryAt(const std::vector<OffsetEntry>& table, std::uint32_t offset) const;
  const Segment* segmentAt(std::uint32_t offset) const;

  std::vector<Segment> segments_;
  std::vector<OffsetEntry> procedures_;
  std::vector<OffsetEntry> lines_;
  std::vector<OffsetEntry> sources_;
  std::uint32_t topValidOffset_ = 0;
  std::optional<Address> lastAccepted_;
  std::optional<std::size_t> pendingSource_;
  std::size_t lineErrors_ = 0;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_MAP_SCANNER_H_
