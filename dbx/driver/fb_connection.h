// One attachment to a Firebird database and its transactions.
#ifndef DBX_DRIVER_FB_CONNECTION_H_
#define DBX_DRIVER_FB_CONNECTION_H_

#include <ibase.h>

#include <memory>
#include <vector>

#include "dbx/driver/connection_params.h"

namespace dbx::driver {

struct FbClient;
class FbConnection;

// A running transaction; made and ended by its FbConnection.
class FbTransaction {
 public:
  explicit FbTransaction(FbConnection& connection, isc_tr_handle handle)
      : connection_(connection), handle_(handle) {}

  FbConnection& connection() { return connection_; }
  isc_tr_handle* handle() { return &handle_; }

 private:
  FbConnection& connection_;
  isc_tr_handle handle_;
};

// Attaches in the constructor (dialect, user, password, role, lc_ctype UTF8) and detaches in
// the destructor, rolling back transactions still running. Failures raise DriverFailure.
class FbConnection {
 public:
  FbConnection(const FbClient& client, const ConnectionParams& params);
  ~FbConnection();
  FbConnection(const FbConnection&) = delete;
  FbConnection& operator=(const FbConnection&) = delete;

  const FbClient& client() const { return client_; }
  const ConnectionParams& params() const { return params_; }
  isc_db_handle* handle() { return &handle_; }

  // Starts a transaction (read committed record version, or snapshot; wait or no wait), or
  // takes over the context a retaining commit kept. Owned by the connection.
  FbTransaction* startTransaction();
  // Commits (retaining the context when CommitRetain is set) and forgets transaction.
  void commit(FbTransaction* transaction);
  // Rolls back and forgets transaction.
  void rollback(FbTransaction* transaction);

 private:
  void forget(FbTransaction* transaction);

  const FbClient& client_;
  ConnectionParams params_;
  isc_db_handle handle_ = 0;
  isc_tr_handle retained_ = 0;
  std::vector<std::unique_ptr<FbTransaction>> transactions_;
};

}  // namespace dbx::driver

#endif  // DBX_DRIVER_FB_CONNECTION_H_
