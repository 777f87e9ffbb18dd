// The lock folder of the embedded Firebird engine.
#ifndef DBX_DRIVER_LOCK_FOLDER_H_
#define DBX_DRIVER_LOCK_FOLDER_H_

namespace dbx::driver {

// When FIREBIRD_LOCK is unset, points it at a folder private to the current user
// (/tmp/dbxfb-lock-<uid>, mode 0700, created when missing), so embedded use never touches the
// server's /tmp/firebird or leaves files there that the server cannot open. A FIREBIRD_LOCK
// that is already set is left alone. Raises DriverFailure when the folder exists but is not
// a directory owned by this user and closed to others. Call before the first attach.
void ensurePrivateLockFolder();

}  // namespace dbx::driver

#endif  // DBX_DRIVER_LOCK_FOLDER_H_
