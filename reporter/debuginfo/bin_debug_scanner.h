// Reads a block of binary JCL debug data: units, source names, procedures and lines as
// delta-coded 7-bit number tables, names in a packed 6-bit or XOR-ed form.
#ifndef REPORTER_DEBUGINFO_BIN_DEBUG_SCANNER_H_
#define REPORTER_DEBUGINFO_BIN_DEBUG_SCANNER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reporter/debuginfo/debug_info_source.h"

namespace zentralog {

// Works on bytes it does not own (a section of the mapped module or a buffer of the
// source), which must outlive it. The procedure and line tables are decoded on the first
// lookup that needs them. Not thread-safe.
class TZLBinDebugScanner final : public TZLDebugInfoReader {
 public:
  explicit TZLBinDebugScanner(std::span<const std::uint8_t> data);

  // Size, signature, version and (when present) checksum are right.
  bool ValidFormat() const { return validFormat_; }

  // The name numbered `number` (1-based into the name area); "" for 0 or a bad number.
  std::string DecodeName(std::uint32_t number) const;

  // TZLDebugInfoReader:
  std::string UnitNameAt(std::uint32_t offset) const override;
  std::optional<NameAtOffset> ProcedureNameAt(std::uint32_t offset) const override;
  LineAtOffset LineNumberAt(std::uint32_t offset) const override;
  std::string SourceNameAt(std::uint32_t offset) const override;
  std::optional<std::uint32_t> UnitStartAt(std::uint32_t offset) const override;

 private:
  struct Header {
    std::int32_t units;
    std::int32_t sourceNames;
    std::int32_t symbols;
    std::int32_t lineNumbers;
    std::int32_t names;
  };
  struct Symbol {
    std::uint32_t offset;
    std::uint32_t firstName;
    std::uint32_t secondName;
  };
  struct Line {
    std::uint32_t offset;
    std::uint32_t line;
  };
  struct Pair {
    std::uint32_t offset;
    std::uint32_t value;
  };

  bool checkFormat();
  // The last (offset, value) pair of a two-column table whose offset is not above `offset`.
  std::optional<Pair> lastPairAtOrBefore(std::int32_t table, std::uint32_t offset) const;
  void buildTables() const;

  std::span<const std::uint8_t> data_;
  bool validFormat_ = false;
  Header header_{};
  mutable bool tablesBuilt_ = false;
  mutable std::vector<Symbol> symbols_;
  mutable std::vector<Line> lines_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_BIN_DEBUG_SCANNER_H_
