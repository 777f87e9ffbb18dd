/*
 * Entry point of zlbuild: hands the command line to runZlbuild and returns its status.
 */
#include "tools/zlbuild/zlbuild.h"

int main(int argc, char** argv) {
  return zlbuild::runZlbuild(argc, argv);
}
