// The build step that writes a module's options block into the linked module.
#ifndef TOOLS_ZLBUILD_ZLBUILD_H_
#define TOOLS_ZLBUILD_ZLBUILD_H_

namespace zlbuild {

// Runs zlbuild with its command line (see zlbuild.md); returns the exit status. Errors are
// one line on standard error.
int runZlbuild(int argc, char** argv);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_ZLBUILD_H_
