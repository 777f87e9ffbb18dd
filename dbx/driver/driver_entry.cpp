// The driver's C interface: the function table behind getSQLDriverINTERBASE. Every function
// here catches whatever the C++ code beneath raises and returns it as a result code.
#include "dbx/driver/dbx_driver.h"

#include <exception>
#include <new>
#include <string>

#include "dbx/driver/connection_params.h"
#include "dbx/driver/driver_failure.h"
#include "dbx/driver/fb_client.h"
#include "dbx/driver/fb_connection.h"
#include "dbx/driver/fb_statement.h"
#include "dbx/driver/lock_folder.h"

// Each C function is placed in the boundary section and is never inlined. This gives it a frame of
// its own inside that section, which a stack walker can find; an inlined function would leave no
// frame there.
#define DBX_BOUNDARY __attribute__((section(DBX_DRIVER_BOUNDARY_SECTION), noinline))

namespace dbx::driver {
namespace {

// The opaque C handles are the C++ objects themselves: connect, startTransaction and prepare cast
// each new object's pointer to the handle type, and these three helpers cast it back.
FbConnection* asConnection(DbxConnection* connection) {
  return reinterpret_cast<FbConnection*>(connection);
}
FbTransaction* asTransaction(DbxTransaction* transaction) {
  return reinterpret_cast<FbTransaction*>(transaction);
}
FbStatement* asStatement(DbxStatement* statement) {
  return reinterpret_cast<FbStatement*>(statement);
}

// Runs body, turning every exception into a result code in error. Always inlined, so the
// handler sits in the calling boundary function.
template <typename Body>
__attribute__((always_inline)) inline int guarded(DbxError* error, Body&& body) {
  // DBX_OK comes back only when body finishes. Each catch clause fills error through
  // DriverFailure::store, so error->code then holds the non-zero code that is returned. The
  // clauses go from most to least specific: a DriverFailure keeps its own code, SQLCODE and status
  // code, while bad_alloc and any other exception become DBX_ERROR_INTERNAL.
  try {
    body();
    return DBX_OK;
  } catch (const DriverFailure& failure) {
    failure.store(error);
  } catch (const std::bad_alloc&) {
    DriverFailure(DBX_ERROR_INTERNAL, "out of memory").store(error);
  } catch (const std::exception& exception) {
    DriverFailure(DBX_ERROR_INTERNAL, exception.what()).store(error);
  } catch (...) {
    DriverFailure(DBX_ERROR_INTERNAL, "unknown failure inside the database driver").store(error);
  }
  return error->code;
}

// Parameters are parsed before anything is loaded, so a bad parameter line fails with
// DBX_ERROR_ARGUMENT without touching the client library. The FbConnection constructor attaches;
// if it raises, *connection is left as it was and the failed new expression releases the object's
// memory.
DBX_BOUNDARY int connect(const char* vendorLib, const char* params, DbxConnection** connection,
                         DbxError* error) {
  return guarded(error, [&] {
    std::string problem;
    auto parsed = parseConnectionParams(params, &problem);
    if (!parsed)
      throw DriverFailure(DBX_ERROR_ARGUMENT, problem);
    // Also for a server path: the client library may start the embedded engine later in the
    // process, and must never leave files of this user in the server's own lock folder.
    ensurePrivateLockFolder();
    const FbClient* client = loadFbClient(vendorLib, &problem);
    if (client == nullptr)
      throw DriverFailure(DBX_ERROR_CLIENT, problem);
    *connection = reinterpret_cast<DbxConnection*>(new FbConnection(*client, *parsed));
  });
}

// Deleting the FbConnection rolls back its running transactions, commits a retained context and
// detaches. A null handle does nothing, as delete of null does nothing.
DBX_BOUNDARY void disconnect(DbxConnection* connection) {
  try {
    delete asConnection(connection);
  } catch (...) {
    // Detaching reports nothing the caller could act on.
  }
}

// The transaction is owned by the connection, and its handle stays valid until commit or rollback
// forgets it.
DBX_BOUNDARY int startTransaction(DbxConnection* connection, DbxTransaction** transaction,
                                  DbxError* error) {
  return guarded(error, [&] {
    *transaction = reinterpret_cast<DbxTransaction*>(asConnection(connection)->startTransaction());
  });
}

// A successful commit destroys the FbTransaction, so the handle must not be used afterwards. When
// the commit fails, the transaction stays owned and can still be rolled back.
DBX_BOUNDARY int commit(DbxTransaction* transaction, DbxError* error) {
  return guarded(error, [&] {
    FbTransaction* running = asTransaction(transaction);
    running->connection().commit(running);
  });
}

// Rollback destroys the FbTransaction even when it reports a failure, so the handle is dead after
// this call either way.
DBX_BOUNDARY int rollback(DbxTransaction* transaction, DbxError* error) {
  return guarded(error, [&] {
    FbTransaction* running = asTransaction(transaction);
    running->connection().rollback(running);
  });
}

DBX_BOUNDARY int executeImmediate(DbxTransaction* transaction, const char* sql, DbxError* error) {
  return guarded(error, [&] {
    FbTransaction* running = asTransaction(transaction);
    FbConnection& connection = running->connection();
    const FbClient& client = connection.client();
    ISC_STATUS_ARRAY status;
    // The statement runs in the transaction's attachment with the connection's SQL dialect. The
    // zero length tells the client that sql is NUL-terminated, and the null descriptor passes no
    // input or output values.
    client.executeImmediate(status, connection.handle(), running->handle(), 0, sql,
                            static_cast<unsigned short>(connection.params().sqlDialect), nullptr);
    check(client, status);
  });
}

// The FbStatement constructor allocates, prepares and describes the statement. On failure it drops
// its server statement itself before raising, and nothing is stored in *statement.
DBX_BOUNDARY int prepare(DbxTransaction* transaction, const char* sql, DbxStatement** statement,
                         DbxError* error) {
  return guarded(error, [&] {
    *statement = reinterpret_cast<DbxStatement*>(new FbStatement(*asTransaction(transaction), sql));
  });
}

DBX_BOUNDARY void freeStatement(DbxStatement* statement) {
  try {
    delete asStatement(statement);
  } catch (...) {
    // Dropping a statement reports nothing the caller could act on.
  }
}

// Neither count function can fail, and neither takes a DbxError, so both call straight through
// without guarded.
DBX_BOUNDARY int parameterCount(DbxStatement* statement) {
  return asStatement(statement)->parameterCount();
}

DBX_BOUNDARY int bindParameter(DbxStatement* statement, int index, const DbxValue* value,
                               DbxError* error) {
  return guarded(error, [&] { asStatement(statement)->bind(index, *value); });
}

DBX_BOUNDARY int columnCount(DbxStatement* statement) {
  return asStatement(statement)->columnCount();
}

DBX_BOUNDARY int describeColumn(DbxStatement* statement, int index, DbxColumn* column,
                                DbxError* error) {
  return guarded(error, [&] { *column = asStatement(statement)->describeColumn(index); });
}

DBX_BOUNDARY int execute(DbxStatement* statement, DbxError* error) {
  return guarded(error, [&] { asStatement(statement)->execute(); });
}

DBX_BOUNDARY int rowsAffected(DbxStatement* statement, int64_t* rows, DbxError* error) {
  return guarded(error, [&] { *rows = asStatement(statement)->rowsAffected(); });
}

DBX_BOUNDARY int fetch(DbxStatement* statement, int* hasRow, DbxError* error) {
  return guarded(error, [&] { *hasRow = asStatement(statement)->fetch() ? 1 : 0; });
}

DBX_BOUNDARY int columnValue(DbxStatement* statement, int index, DbxValue* value, DbxError* error) {
  return guarded(error, [&] { *value = asStatement(statement)->columnValue(index); });
}

DBX_BOUNDARY int closeCursor(DbxStatement* statement, DbxError* error) {
  return guarded(error, [&] { asStatement(statement)->closeCursor(); });
}

// This initializer is positional, so its entries must follow the field order of DbxDriverApi
// exactly. Swapping two functions with the same signature would still compile.
constexpr DbxDriverApi kFirebirdDriver = {
    DBX_DRIVER_API_VERSION,
    '"',
    connect,
    disconnect,
    startTransaction,
    commit,
    rollback,
    executeImmediate,
    prepare,
    freeStatement,
    parameterCount,
    bindParameter,
    columnCount,
    describeColumn,
    execute,
    rowsAffected,
    fetch,
    columnValue,
    closeCursor,
};

}  // namespace
}  // namespace dbx::driver

// Default visibility exports the symbol so dlsym finds it by name. Any other version gets null, so
// a caller never uses a table whose layout it does not expect.
extern "C" __attribute__((visibility("default"))) DBX_BOUNDARY const DbxDriverApi*
getSQLDriverINTERBASE(uint32_t apiVersion) {
  return apiVersion == DBX_DRIVER_API_VERSION ? &dbx::driver::kFirebirdDriver : nullptr;
}
