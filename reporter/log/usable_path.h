// Choosing a log path that can be used, with a fallback in the user's state folder.
#ifndef REPORTER_LOG_USABLE_PATH_H_
#define REPORTER_LOG_USABLE_PATH_H_

#include <string>

namespace zentralog {

// `path` when it can be opened: for reading when `readOnly` (the file must exist), else for
// reading and writing (a missing file is created to try, then deleted again; a path in the
// fallback folder itself has that folder created first). Otherwise the
// file-name part of `path` in the fallback folder "$XDG_STATE_HOME/ZentraLog" (created when
// missing), inside a subfolder named after the program file without extension when
// `createProgramSubfolder` is set, when that is usable; otherwise `path` unchanged.
std::string UsablePath(const std::string& path, bool createProgramSubfolder, bool readOnly);

}  // namespace zentralog

#endif  // REPORTER_LOG_USABLE_PATH_H_
