// Telling a lost attachment from other database errors.
#ifndef DBX_DRIVER_LOST_CONNECTION_H_
#define DBX_DRIVER_LOST_CONNECTION_H_

#include <ibase.h>

namespace dbx::driver {

// True when the failed status vector says the attachment itself is gone: a network error
// (read, write, connection lost), the server or the database shut down, the attachment shut
// down by someone else, or no active connection behind the handle. Every status code of the
// vector counts, not only the first; warnings after isc_arg_warning do not.
bool reportsLostConnection(const ISC_STATUS* status);

}  // namespace dbx::driver

#endif  // DBX_DRIVER_LOST_CONNECTION_H_
