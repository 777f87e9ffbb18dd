/*
 * Checks fileNamePart against a table of paths and separator sets. The result is what follows the
 * last character from the set. It is the whole path when no separator occurs, and empty when the
 * path is empty or ends in a separator. A backslash splits only when it is in the set.
 */
#include "reporter/support/file_name_part.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zentralog {
namespace {

TEST(FileNamePart, TakesWhatFollowsTheLastSeparator) {
  struct Case {
    std::string_view path;
    std::string_view separators;
    std::string_view name;
  };
  const Case cases[] = {
      {"/usr/lib/libc.so.6", "/", "libc.so.6"},
      {"libc.so.6", "/", "libc.so.6"},
      {"lib/", "/", ""},
      {"/", "/", ""},
      {"", "/", ""},
      {"/init", "/", "init"},
      {"a//b", "/", "b"},
      {"kworker/0:1", "/", "0:1"},
      {"C:\\src\\unit.pas", "/", "C:\\src\\unit.pas"},
      {"C:\\src\\unit.pas", "/\\", "unit.pas"},
      {"/home/u\\v/w.cpp", "/\\", "w.cpp"},
      {"/home/u/v\\w.cpp", "/\\", "w.cpp"},
  };
  for (const Case& c : cases) {
    // Every row shares one EXPECT, so the trace names the failing row by its path and separators.
    SCOPED_TRACE(std::string(c.path) + " split at " + std::string(c.separators));
    EXPECT_EQ(fileNamePart(c.path, c.separators), c.name);
  }
  EXPECT_EQ(fileNamePart("/usr/lib/libc.so.6"), "libc.so.6");  // "/" unless told otherwise
}

}  // namespace
}  // namespace zentralog
