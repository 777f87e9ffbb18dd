// The connection settings the driver takes from its "name=value" parameter lines.
#ifndef DBX_DRIVER_CONNECTION_PARAMS_H_
#define DBX_DRIVER_CONNECTION_PARAMS_H_

#include <optional>
#include <string>

namespace dbx::driver {

enum class Isolation { kReadCommitted, kSnapshot };

struct ConnectionParams {
  std::string database;
  std::string userName;
  std::string password;
  std::string roleName;
  int sqlDialect = 3;
  bool waitOnLocks = true;
  bool commitRetain = false;
  bool trimChar = false;
  Isolation isolation = Isolation::kReadCommitted;
};

// Parses '\n'-separated "name=value" lines (a trailing '\r' is dropped). Names are matched
// without regard to case; unknown names and empty lines are ignored; a later line wins.
// Returns nullopt with *error naming the line for a line without '=' or a bad value of
// SQLDialect (1 or 3), WaitOnLocks, CommitRetain, Trim Char (True/False) or
// Interbase TransIsolation (ReadCommited, ReadCommitted, RepeatableRead, SnapShot).
std::optional<ConnectionParams> parseConnectionParams(const std::string& text, std::string* error);

}  // namespace dbx::driver

#endif  // DBX_DRIVER_CONNECTION_PARAMS_H_
