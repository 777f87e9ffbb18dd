// The debug-data stream and map file that zlbuild writes, read back by the reporter's
// readers.
#include "tools/zlbuild/debug_stream_writer.h"

#include <gtest/gtest.h>

#include "reporter/debuginfo/code_location.h"
#include "reporter/debuginfo/embedded_debug_data.h"
#include "reporter/debuginfo/map_scanner.h"
#include "tools/zlbuild/map_file_writer.h"

namespace zlbuild {
namespace {

constexpr std::uintptr_t kHandle = 0x10000;

// A run of widget.cpp whose steps need every record form, long steps split into several
// records, procedures with and without a class, and a second run of an extension-less
// header after a gap.
CodeLineRanges sampleCode() {
  CodeLineRanges code;
  code.files = {"/src/app/widget.cpp", "/usr/include/c++/12/vector"};
  struct Step {
    std::int32_t line;
    std::uint32_t size;
    std::optional<ProcedureName> procedure;
  };
  const Step steps[] = {
      {10, 4, ProcedureName{"ns::Widget", "paint"}},      // starts the unit: a zero step
      {11, 32, std::nullopt},                             // one byte
      {15, 8, ProcedureName{"ns::Widget", "resize"}},     // one byte with a procedure
      {47, 128, std::nullopt},                            // two bytes
      {40, 4095, std::nullopt},                           // four bytes, line back
      {39, 5000, ProcedureName{"", "helper"}},            // -1 line, 4095 bytes: the escape
      {39, 300000, std::nullopt},                         // same line: four bytes, after 5000
      {70039, 16, ProcedureName{"other::Thing", "run"}},  // code chained, then a long line
      {5, 1, ProcedureName{"other::Thing", "stop"}},      // a long way back
  };
  SourceRun run{0, {}};
  std::uint32_t start = 0x100;
  for (const Step& step : steps) {
    run.ranges.push_back({start, start + step.size, step.line, 0, step.procedure});
    start += step.size;
  }
  code.runs.push_back(run);
  code.runs.push_back({1, {{start + 0x1000, start + 0x1010, 77, 1, std::nullopt}}});
  code.functions = {{0x100, 0x40, {"ns::Widget", "paint"}}, {0x2000, 0x10, {"", "helper"}}};
  return code;
}

TEST(WriteDebugStream, EveryRangeReadsBackWithItsLineAndProcedure) {
  const CodeLineRanges code = sampleCode();
  for (const char* password : {"", "secret"}) {
    SCOPED_TRACE(password);
    const std::vector<std::uint8_t> stream = writeDebugStream(code, password);
    const zentralog::EmbeddedDebugData data{stream, 6006, password, true, kHandle};
    for (const SourceRun& run : code.runs) {
      std::optional<ProcedureName> current;
      for (const LineRange& range : run.ranges) {
        if (range.procedure) {
          current = range.procedure;
        }
        for (const std::uint32_t offset : {range.start, range.end - 1}) {
          SCOPED_TRACE(offset);
          zentralog::TCodeLocation found;
          ASSERT_TRUE(
              zentralog::locateInEmbeddedData(data, kHandle + 0x1000 + offset, nullptr, found));
          EXPECT_EQ(found.line, range.line);
          // Units without an extension get ".pas" from the reader.
          EXPECT_EQ(found.unitName, run.file == 0 ? "widget.cpp" : "vector.pas");
          EXPECT_EQ(found.className, current ? current->className : "");
          EXPECT_EQ(found.procedureName, current ? current->name : "");
        }
      }
      zentralog::TCodeLocation outside;
      EXPECT_FALSE(
          zentralog::locateInEmbeddedData(data, kHandle + 0x1000 + run.end(), nullptr, outside));
    }
  }
}

// A unit that resumes `main` after code inlined from another file counts its lines from
// main's first line (19), not from where the unit starts; one that starts its procedure
// counts from its own first line. The prologue test finds no readable code here: +1.
TEST(WriteDebugStream, ContinuedProcedureCountsFromItsFirstLine) {
  CodeLineRanges code;
  code.files = {"/src/app/main.cpp"};
  code.runs.push_back({0,
                       {{0x100, 0x110, 19, 0, ProcedureName{"", "main"}, 0},
                        {0x110, 0x120, 21, 0, std::nullopt, 0}}});
  code.runs.push_back({0,
                       {{0x200, 0x210, 28, 0, ProcedureName{"", "main"}, 19},
                        {0x210, 0x220, 30, 0, std::nullopt, 0}}});
  const std::vector<std::uint8_t> stream = writeDebugStream(code, "");
  const zentralog::EmbeddedDebugData data{stream, 6006, "", true, kHandle};
  const struct {
    std::uint32_t offset;
    std::int32_t line;
    std::uint32_t fromStart;
  } cases[] = {{0x100, 19, 1}, {0x118, 21, 3}, {0x200, 28, 10}, {0x21F, 30, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    zentralog::TCodeLocation found;
    ASSERT_TRUE(zentralog::locateInEmbeddedData(data, kHandle + 0x1000 + c.offset, nullptr, found));
    EXPECT_EQ(found.procedureName, "main");
    EXPECT_EQ(found.line, c.line);
    EXPECT_EQ(found.linesFromProcedureStart, c.fromStart);
  }
}

TEST(WriteDebugStream, WrongPasswordStillPlacesLines) {
  const CodeLineRanges code = sampleCode();
  const std::vector<std::uint8_t> stream = writeDebugStream(code, "secret");
  const zentralog::EmbeddedDebugData data{stream, 6006, "", false, kHandle};
  zentralog::TCodeLocation found;
  ASSERT_TRUE(zentralog::locateInEmbeddedData(data, kHandle + 0x1000 + 0x104, nullptr, found));
  EXPECT_EQ(found.line, 11);
  EXPECT_EQ(found.unitName.substr(0, 2), "?p");
  EXPECT_EQ(found.procedureName[0], '?');
}

TEST(MapFileText, ReadsBackThroughTheMapScanner) {
  const CodeLineRanges code = sampleCode();
  const zentralog::TZLMapScanner scanner(mapFileText(code));
  EXPECT_EQ(scanner.lineErrors(), 0u);
  for (const SourceRun& run : code.runs) {
    for (const LineRange& range : run.ranges) {
      SCOPED_TRACE(range.start);
      EXPECT_EQ(scanner.UnitNameAt(range.end - 1), run.file == 0 ? "widget.cpp" : "vector");
      EXPECT_EQ(scanner.LineNumberAt(range.end - 1).line, range.line);
      EXPECT_EQ(scanner.SourceNameAt(range.start), run.file == 0 ? "widget.cpp" : "vector");
    }
  }
  EXPECT_EQ(scanner.ProcedureNameAt(0x120)->name, "ns::Widget.paint");
  EXPECT_EQ(scanner.ProcedureNameAt(0x2004)->name, "helper");
  EXPECT_EQ(scanner.UnitNameAt(code.runs.back().end()), "");
}

}  // namespace
}  // namespace zlbuild
