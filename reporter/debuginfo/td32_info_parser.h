// Parses TD32 debug data (subsection directories of modules, symbols, source lines and
// names) and answers the lookups from it.
#ifndef REPORTER_DEBUGINFO_TD32_INFO_PARSER_H_
#define REPORTER_DEBUGINFO_TD32_INFO_PARSER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reporter/debuginfo/byte_reader.h"
#include "reporter/debuginfo/debug_info_source.h"

namespace zentralog {

// Parses everything when constructed and keeps its own tables; the data may be released
// afterwards. Damaged data yields fewer entries, never a crash.
class TZLTD32InfoParser final : public TZLDebugInfoReader {
 public:
  explicit TZLTD32InfoParser(std::span<const std::uint8_t> data);

  // The data ends with a "FB09"/"FB0A" signature and a distance back to a matching one.
  static bool IsTD32DebugInfoValid(std::span<const std::uint8_t> data);

  // TZLDebugInfoReader:
  std::string UnitNameAt(std::uint32_t offset) const override;
  std::optional<NameAtOffset> ProcedureNameAt(std::uint32_t offset) const override;
  LineAtOffset LineNumberAt(std::uint32_t offset) const override;
  std::string SourceNameAt(std::uint32_t offset) const override;
  std::optional<std::uint32_t> UnitStartAt(std::uint32_t offset) const override;

  // Symbol kinds the parser keeps; only procedures serve lookups.
  enum class SymbolKind : std::uint16_t {
    kConstant = 0x0003,
    kUdt = 0x0004,
    kObjName = 0x0009,
    kLocalData = 0x0201,
    kGlobalData = 0x0202,
    kPublic = 0x0203,
    kLocalProc = 0x0204,
    kGlobalProc = 0x0205,
    kWith = 0x0208,
    kLabel = 0x0209,
    kVftPath = 0x020B,
  };

  std::size_t symbolCount() const { return symbols_.size(); }

 private:
  struct Segment {
    std::uint32_t offset;
    std::uint32_t size;
  };
  struct ModuleInfo {
    std::uint32_t nameIndex;
    std::vector<Segment> segments;
  };
  struct ModuleSegment {
    const ModuleInfo* module = nullptr;
    const Segment* segment = nullptr;
  };
  struct LineInfo {
    std::uint32_t line;
    std::uint32_t offset;
  };
  struct SourceModuleInfo {
    std::uint32_t nameIndex;
    std::vector<LineInfo> lines;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // [start, end)
  };
  struct SymbolInfo {
    SymbolKind kind;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    std::uint32_t nameIndex = 0;
  };

  void parseDirectories(std::span<const std::uint8_t> data);
  void parseModule(ByteReader subsection);
  void parseSymbols(ByteReader subsection);
  void parseSourceModule(ByteReader subsection);
  void parseNames(ByteReader subsection);
  std::string name(std::uint32_t index) const;
  // The first segment, in module order, that holds `offset` (its end included), and its
  // module; both null when none does.
  ModuleSegment segmentAt(std::uint32_t offset) const;
  const SourceModuleInfo* sourceModuleAt(std::uint32_t offset) const;

  std::vector<std::string> names_{std::string()};
  std::vector<ModuleInfo> modules_;
  std::vector<SourceModuleInfo> sourceModules_;
  std::vector<SymbolInfo> symbols_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_TD32_INFO_PARSER_H_
