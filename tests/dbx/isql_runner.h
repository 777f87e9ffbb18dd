// isql-fb runs and the Firebird lock folder of a test process, for any test framework.
#ifndef TESTS_DBX_ISQL_RUNNER_H_
#define TESTS_DBX_ISQL_RUNNER_H_

#include <QString>

namespace dbx::testing {

// The embedded engine's lock folder of this test process, shared with the isql-fb runs: the
// FIREBIRD_LOCK already set, else a private temporary folder that FIREBIRD_LOCK is set to.
// Call before the client library is first loaded.
QString processLockFolder();

// Runs script through isql-fb as SYSDBA (UTF8, stop at the first error) on the database
// target, or on none when the script creates its own. Returns "" when it succeeded, else
// isql-fb's output.
QString runIsql(const QString& script, const QString& target = QString());

}  // namespace dbx::testing

#endif  // TESTS_DBX_ISQL_RUNNER_H_
