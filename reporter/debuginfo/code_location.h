// The description of one code address as the debug-information lookup produces it; also
// the row type of call-stack lists.
#ifndef REPORTER_DEBUGINFO_CODE_LOCATION_H_
#define REPORTER_DEBUGINFO_CODE_LOCATION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zentralog {

class TZentraModuleInfo;

// How much is known about an address; the values are stored in logs and compared.
enum TDetailLevel : std::uint8_t {
  dlNone = 0,
  dlModule = 1,
  dlProcedure = 2,
  dlUnit = 3,
  dlLine = 4,
};

// Longest unit, class or procedure name kept in a location; longer names are cut.
inline constexpr std::size_t kMaxLocationName = 64;

struct TCodeLocation {
  TDetailLevel detail = dlNone;
  // The module that holds the address; not owned.
  TZentraModuleInfo* module = nullptr;
  std::uint32_t threadId = 0;
  std::uint8_t runningThread = 0;
  std::uint8_t exceptionAddress = 0;
  std::uintptr_t address = 0;
  std::string unitName;
  std::string className;
  std::string procedureName;
  std::int32_t line = 0;
  std::uint32_t linesFromProcedureStart = 0;

  // True when the location names a procedure, a unit or a line, not only a module.
  bool namesSource() const { return detail == dlProcedure || detail == dlUnit || detail == dlLine; }

  // Stores the three names cut to kMaxLocationName characters.
  void setUnit(std::string_view text) { unitName = cutName(text); }
  void setClass(std::string_view text) { className = cutName(text); }
  void setProcedure(std::string_view text) { procedureName = cutName(text); }

  static std::string cutName(std::string_view text) {
    return std::string(text.substr(0, kMaxLocationName));
  }
};

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_CODE_LOCATION_H_
