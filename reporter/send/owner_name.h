// The name of the computer's owner, for the sender of a report.
#ifndef REPORTER_SEND_OWNER_NAME_H_
#define REPORTER_SEND_OWNER_NAME_H_

#include <string>

namespace zentralog {

// The full name of the user database's GECOS field (its first comma-separated part) of the
// process's user; when that is empty, the user's login name.
std::string OwnerName();

}  // namespace zentralog

#endif  // REPORTER_SEND_OWNER_NAME_H_
