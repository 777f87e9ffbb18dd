// C interface between the data access layer and a run-time loaded database driver.
//
// The driver is a shared library with one exported entry point (for Firebird:
// getSQLDriverINTERBASE in libdbxfb.so). The entry point returns a table of plain C functions.
// No C++ exception ever crosses this interface: every function reports failure as a result code
// plus the database's message text in a DbxError that the caller provides. The driver's
// implementations of these functions are placed in the ELF section DBX_DRIVER_BOUNDARY_SECTION,
// so a stack walker can tell a frame inside that section is an exception-to-result-code boundary.
//
// Threading: a connection and everything made from it belong to one thread at a time.
#ifndef DBX_DRIVER_DBX_DRIVER_H_
#define DBX_DRIVER_DBX_DRIVER_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Name of the ELF section holding the driver's C interface functions.
#define DBX_DRIVER_BOUNDARY_SECTION "dbx_c_boundary"

// Version of the function table below; the entry point returns null for another version.
#define DBX_DRIVER_API_VERSION 2u

// Name of the Firebird driver's entry point.
#define DBX_FIREBIRD_ENTRY_POINT "getSQLDriverINTERBASE"

typedef struct DbxConnection DbxConnection;
typedef struct DbxTransaction DbxTransaction;
typedef struct DbxStatement DbxStatement;

// Result codes.
enum {
  DBX_OK = 0,
  DBX_ERROR_DATABASE = 1,  // the database or the client library rejected the call
  DBX_ERROR_CLIENT = 2,    // the client library could not be loaded or lacks a function
  DBX_ERROR_ARGUMENT = 3,  // a bad argument (bad parameter line, index out of range, ...)
  DBX_ERROR_INTERNAL = 4   // out of memory or another failure inside the driver
};

// Failure details, filled when a function returns anything but DBX_OK.
typedef struct DbxError {
  int code;            // one of the result codes
  int sqlCode;         // the SQLCODE for DBX_ERROR_DATABASE, else 0
  intptr_t gdsCode;    // the first Firebird status code for DBX_ERROR_DATABASE, else 0
  int connectionLost;  // 1 when the attachment is gone (network error, shutdown, no active
                       // connection): no later call on that connection can succeed
  char message[2048];  // UTF-8, NUL-terminated; lines separated by '\n'; cut on a character
} DbxError;

// Column and value kinds.
enum {
  DBX_TYPE_NULL = 0,     // value only: SQL NULL
  DBX_TYPE_INTEGER = 1,  // integer; a scaled (NUMERIC/DECIMAL) value keeps its scale
  DBX_TYPE_DOUBLE = 2,   // floating point
  DBX_TYPE_TEXT = 3,     // text (CHAR, VARCHAR, text BLOB, dates and times as ISO text)
  DBX_TYPE_BINARY = 4,   // bytes (binary BLOB, CHAR/VARCHAR in OCTETS)
  DBX_TYPE_BOOLEAN = 5   // 0 or 1 in integerValue
};

// Description of one result column.
typedef struct DbxColumn {
  const char* name;      // alias, UTF-8, NUL-terminated; valid while the statement lives
  const char* relation;  // table the column comes from, or ""; valid while the statement lives
  int type;              // DBX_TYPE_*
  int size;              // characters for text, bytes for binary, 0 otherwise
  int scale;             // power of ten for DBX_TYPE_INTEGER (0 or negative)
  int nullable;          // 1 when the column may hold NULL
  int fixedLength;       // 1 for CHAR
} DbxColumn;

// One value; text and bytes point into the statement's buffers and stay valid until the next
// fetch, execute or free of that statement.
typedef struct DbxValue {
  int type;              // DBX_TYPE_*; DBX_TYPE_NULL for NULL
  int scale;             // for DBX_TYPE_INTEGER
  int64_t integerValue;  // DBX_TYPE_INTEGER, DBX_TYPE_BOOLEAN
  double doubleValue;    // DBX_TYPE_DOUBLE
  const char* data;      // DBX_TYPE_TEXT (UTF-8) and DBX_TYPE_BINARY; not NUL-terminated
  size_t length;         // bytes at data
} DbxValue;

// The function table returned by the entry point. Every function returning int returns a
// DBX_* result code and fills *error on failure; error may not be null.
typedef struct DbxDriverApi {
  uint32_t version;  // DBX_DRIVER_API_VERSION
  char quoteChar;    // quote character for identifiers in generated statements ('"')

  // Opens a connection. vendorLib names the client library to load ("libfbclient.so.2").
  // When FIREBIRD_LOCK is unset, it is first pointed at /tmp/dbxfb-lock-<uid> (private to the
  // user), so the embedded engine never shares the server's /tmp/firebird.
  // params holds "name=value" lines separated by '\n', DriverName first; the driver honours
  // Database, User_Name, Password, RoleName, SQLDialect, WaitOnLocks, CommitRetain,
  // "Interbase TransIsolation" and "Trim Char", and ignores lines it does not know.
  // A Database that names no host (a plain file path or an alias) is opened by the embedded
  // engine only, never through a server that happens to run on this machine.
  // On success *connection is owned by the caller and released with disconnect.
  int (*connect)(const char* vendorLib, const char* params, DbxConnection** connection,
                 DbxError* error);
  // Closes the connection; rolls back transactions still open. Never fails.
  void (*disconnect)(DbxConnection* connection);

  // Starts a transaction with the connection's isolation and lock wait settings.
  int (*startTransaction)(DbxConnection* connection, DbxTransaction** transaction, DbxError* error);
  // Commits (retaining the context when the connection's CommitRetain is True) and, unless
  // retained, releases the transaction.
  int (*commit)(DbxTransaction* transaction, DbxError* error);
  // Rolls back and releases the transaction. Statements made in it must be freed first.
  int (*rollback)(DbxTransaction* transaction, DbxError* error);

  // Runs one statement text with no parameters and no result within a transaction.
  int (*executeImmediate)(DbxTransaction* transaction, const char* sql, DbxError* error);

  // Prepares and describes a statement within a transaction; *statement is released with
  // freeStatement, before the transaction ends.
  int (*prepare)(DbxTransaction* transaction, const char* sql, DbxStatement** statement,
                 DbxError* error);
  void (*freeStatement)(DbxStatement* statement);

  int (*parameterCount)(DbxStatement* statement);
  // Binds parameter index (0-based) for the next execute; value->type DBX_TYPE_NULL binds
  // NULL. Text and bytes are copied.
  int (*bindParameter)(DbxStatement* statement, int index, const DbxValue* value, DbxError* error);

  int (*columnCount)(DbxStatement* statement);
  // Fills *column for index (0-based); returns DBX_ERROR_ARGUMENT out of range.
  int (*describeColumn)(DbxStatement* statement, int index, DbxColumn* column, DbxError* error);

  // Executes the statement (opening a cursor for a select).
  int (*execute)(DbxStatement* statement, DbxError* error);
  // Rows inserted, updated or deleted by the last execute.
  int (*rowsAffected)(DbxStatement* statement, int64_t* rows, DbxError* error);
  // Fetches the next row; *hasRow becomes 0 at the end of the result.
  int (*fetch)(DbxStatement* statement, int* hasRow, DbxError* error);
  // Reads column index of the fetched row.
  int (*columnValue)(DbxStatement* statement, int index, DbxValue* value, DbxError* error);
  // Closes an open cursor so the statement can be executed again.
  int (*closeCursor)(DbxStatement* statement, DbxError* error);
} DbxDriverApi;

// Signature of the entry point; returns null when apiVersion is not supported.
typedef const DbxDriverApi* (*DbxGetDriverFunction)(uint32_t apiVersion);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // DBX_DRIVER_DBX_DRIVER_H_
