// Every lookup of a debug-information reader at one offset, for the tests that feed the
// readers damaged data.
#ifndef TESTS_REPORTER_DEBUGINFO_READER_LOOKUPS_H_
#define TESTS_REPORTER_DEBUGINFO_READER_LOOKUPS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "reporter/debuginfo/debug_info_source.h"

namespace zentralog::test {

// Runs every lookup at `offset`, whatever the data; where no unit starts at or before the
// offset, none of them may find anything.
inline void lookUpOutsideUnitsFindsNothing(const TZLDebugInfoReader& reader, std::uint32_t offset) {
  const bool inUnit = reader.UnitStartAt(offset).has_value();
  const std::string unit = reader.UnitNameAt(offset);
  const std::optional<NameAtOffset> procedure = reader.ProcedureNameAt(offset);
  const LineAtOffset line = reader.LineNumberAt(offset);
  const std::string source = reader.SourceNameAt(offset);
  if (!inUnit) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(unit, "");
    EXPECT_FALSE(procedure);
    EXPECT_EQ(line.line, 0);
    EXPECT_EQ(source, "");
  }
}

}  // namespace zentralog::test

#endif  // TESTS_REPORTER_DEBUGINFO_READER_LOOKUPS_H_
