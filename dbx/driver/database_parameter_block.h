// The parameters an attachment to a Firebird database is made with.
#ifndef DBX_DRIVER_DATABASE_PARAMETER_BLOCK_H_
#define DBX_DRIVER_DATABASE_PARAMETER_BLOCK_H_

#include <string>

#include "dbx/driver/connection_params.h"

namespace dbx::driver {

// True when `database` is reached through a server: "host:path", "host/port:path",
// "[IPv6]:path" or a "protocol://" form. An absolute file path (colons in it included) and a
// name without a colon (a relative path or an alias) are false.
bool namesServer(const std::string& database);

// The database parameter block for params: user, password, role (each when set), character
// set UTF8 and the SQL dialect. A database that names no server gets the configuration
// "Providers=Engine12", so only the embedded engine opens it: the client never falls back to
// a server that happens to listen on this machine. Raises DriverFailure (DBX_ERROR_ARGUMENT)
// for a value longer than 255 bytes.
std::string databaseParameterBlock(const ConnectionParams& params);

}  // namespace dbx::driver

#endif  // DBX_DRIVER_DATABASE_PARAMETER_BLOCK_H_
