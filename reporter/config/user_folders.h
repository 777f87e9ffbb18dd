// The per-user folders of the reporter's files.
#ifndef REPORTER_CONFIG_USER_FOLDERS_H_
#define REPORTER_CONFIG_USER_FOLDERS_H_

#include <string>

namespace zentralog {

// "$XDG_STATE_HOME/ZentraLog", by default "~/.local/state/ZentraLog": the logs' folder when
// no location is set.
std::string logFolder();

// "$XDG_CONFIG_HOME/ZentraLog", by default "~/.config/ZentraLog": the placement file's folder.
std::string placementFolder();

// The host name; empty when it cannot be read.
std::string computerName();

}  // namespace zentralog

#endif  // REPORTER_CONFIG_USER_FOLDERS_H_
