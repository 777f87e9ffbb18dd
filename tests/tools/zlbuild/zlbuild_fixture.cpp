// A small linked program for the build-step tests: zlbuild writes its block, and the
// program must still run afterwards.
#include <cstdio>

#include "zlbuild_fixture_inline.h"

extern "C" int zlbuildFixtureEntry(int value) {
  return value * 3 + 1;
}

// Its own code resumes after code inlined from another file.
extern "C" [[gnu::noinline]] int zlbuildFixtureResumes(int value) {
  std::printf("before %d\n", value);
  const int inlined = zlbuildFixtureInlined(value);
  std::printf("after %d\n", inlined);
  return inlined + value;
}

int main(int argc, char**) {
  return zlbuildFixtureEntry(0) == 1 && zlbuildFixtureResumes(argc - 1) == 0 ? 0 : 1;
}
