// The source lines and functions of a linked module's code, as ranges of code offsets:
// the model that the debug-data stream and the map file are written from.
#ifndef TOOLS_ZLBUILD_CODE_LINE_RANGES_H_
#define TOOLS_ZLBUILD_CODE_LINE_RANGES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zlbuild {

// A procedure's name split the way the lookup shows it.
struct ProcedureName {
  std::string className;  // "ns::Widget", empty for free functions
  std::string name;       // "paint"
};

// Code offsets [start, end) that come from one line of one source file.
struct LineRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::int32_t line = 0;
  std::uint32_t file = 0;  // index into CodeLineRanges::files
  // Set where a procedure starts (or where a unit continues one) at `start`.
  std::optional<ProcedureName> procedure;
  // Where a unit continues a procedure (after code inlined from another file), the line
  // the procedure starts at, its first line; 0 where the procedure starts here.
  std::int32_t procedureLine = 0;
};

// One contiguous run of code from one source file: a unit of the debug data.
struct SourceRun {
  std::uint32_t file = 0;
  std::vector<LineRange> ranges;  // contiguous, ascending

  std::uint32_t start() const { return ranges.front().start; }
  std::uint32_t end() const { return ranges.back().end; }
};

// A function of the module's symbol table.
struct CodeFunction {
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  ProcedureName name;
};

struct CodeLineRanges {
  std::vector<std::string> files;       // full paths as the line table names them
  std::vector<SourceRun> runs;          // ascending, not overlapping
  std::vector<CodeFunction> functions;  // ascending, one per address
};

// Reads the module's DWARF line tables and function symbols. Runs start a new unit where
// the file changes or the code is not contiguous; every function start splits a range and
// names the procedure (demangled and split into class and name); a run that starts inside
// a function names that function at its start, with the line of the function's first
// instruction as its start when that lies in the run's file. nullopt with `error` when the
// file cannot be read; an empty result for a file without DWARF.
std::optional<CodeLineRanges> readCodeLineRanges(const std::string& fileName, std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_CODE_LINE_RANGES_H_
