// External debug information of a module (a map, TD32 or binary JCL file next to it), and
// the five lookups every reader of such a file offers on code offsets.
#ifndef REPORTER_DEBUGINFO_DEBUG_INFO_SOURCE_H_
#define REPORTER_DEBUGINFO_DEBUG_INFO_SOURCE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace zentralog {

class TZLDebugInfoSource;
class TZentraModuleInfo;

// What an external source says about an address.
struct TZLLocationInfo {
  std::uintptr_t address = 0;
  std::string unitName;
  // Possibly dotted: unit, class and method joined by ".".
  std::string procedureName;
  std::int32_t linesFromProcedureStart = 0;
  std::int32_t lineNumber = 0;
  std::string sourceName;
  const TZLDebugInfoSource* source = nullptr;
};

// A name found at an offset, with the distance from the offset where the name begins.
struct NameAtOffset {
  std::string name;
  std::uint32_t distance = 0;
};

struct LineAtOffset {
  std::int32_t line = 0;  // 0 when no line is known
  std::uint32_t distance = 0;
};

// The lookups of one debug-information reader; all take code offsets (address minus the
// module's handle minus 0x1000) and find nothing rather than fail.
class TZLDebugInfoReader {
 public:
  virtual ~TZLDebugInfoReader() = default;
  virtual std::string UnitNameAt(std::uint32_t offset) const = 0;
  virtual std::optional<NameAtOffset> ProcedureNameAt(std::uint32_t offset) const = 0;
  virtual LineAtOffset LineNumberAt(std::uint32_t offset) const = 0;
  virtual std::string SourceNameAt(std::uint32_t offset) const = 0;
  virtual std::optional<std::uint32_t> UnitStartAt(std::uint32_t offset) const = 0;
};

// One external source of a module. Subclasses look for their data when constructed;
// HasData says whether they found it. Sources keep a reference to their module, which
// must outlive them (the module record owns its source). Not thread-safe: readers may
// build tables on first use.
class TZLDebugInfoSource {
 public:
  explicit TZLDebugInfoSource(const TZentraModuleInfo& module) : module_(module) {}
  virtual ~TZLDebugInfoSource() = default;
  TZLDebugInfoSource(const TZLDebugInfoSource&) = delete;
  TZLDebugInfoSource& operator=(const TZLDebugInfoSource&) = delete;

  virtual bool HasData() const = 0;

  // Fills `location` for `address` and returns true; false, with `location` untouched, when
  // the source has no data or knows no unit there.
  bool Locate(std::uintptr_t address, TZLLocationInfo& location) const;

  // nullopt for addresses before the module's first section.
  std::optional<std::uint32_t> AddressToOffset(std::uintptr_t address) const;

 protected:
  // The reader behind the lookups; only called when HasData() is true.
  virtual const TZLDebugInfoReader& reader() const = 0;
  const TZentraModuleInfo& module() const { return module_; }

 private:
  const TZentraModuleInfo& module_;
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_DEBUG_INFO_SOURCE_H_
