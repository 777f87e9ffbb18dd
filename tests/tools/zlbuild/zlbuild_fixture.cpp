// A small linked program for the build-step tests: zlbuild writes its block, and the
// program must still run afterwards.
#include <cstdio>

extern "C" int zlbuildFixtureEntry(int value) {
  return value * 3 + 1;
}

int main() {
  return zlbuildFixtureEntry(0) == 1 ? 0 : 1;
}
