// Code of another file that the build-step fixture inlines into the middle of a function.
#ifndef TESTS_TOOLS_ZLBUILD_ZLBUILD_FIXTURE_INLINE_H_
#define TESTS_TOOLS_ZLBUILD_ZLBUILD_FIXTURE_INLINE_H_

#include <cstdio>

[[gnu::always_inline]] inline int zlbuildFixtureInlined(int value) {
  std::printf("inlined %d\n", value);
  return value * 7;
}

#endif  // TESTS_TOOLS_ZLBUILD_ZLBUILD_FIXTURE_INLINE_H_
