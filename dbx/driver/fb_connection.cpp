// Attachment and transactions.
#include "dbx/driver/fb_connection.h"

#include <algorithm>
#include <string>

#include "dbx/driver/database_parameter_block.h"
#include "dbx/driver/driver_failure.h"
#include "dbx/driver/fb_client.h"

namespace dbx::driver {
namespace {

// Builds the transaction parameter block from these bytes: version, read-write, then either read
// committed with record versions or snapshot (concurrency), then wait or no-wait on lock
// conflicts. Example: read committed with waiting gives five bytes: version3, write,
// read_committed, rec_version, wait.
std::string transactionParameterBlock(const ConnectionParams& params) {
  std::string block{char(isc_tpb_version3), char(isc_tpb_write)};
  if (params.isolation == Isolation::kReadCommitted) {
    block += {char(isc_tpb_read_committed), char(isc_tpb_rec_version)};
  } else {
    block += char(isc_tpb_concurrency);
  }
  block += char(params.waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
  return block;
}

// The layout isc_start_multiple expects for each database.
struct TransactionExistenceBlock {
  // The field order mirrors the client's per-database entry: database handle pointer, block
  // length, block pointer. A single entry is passed, since a connection has one database.
  isc_db_handle* database;
  int length;
  const char* parameters;
};

}  // namespace

FbConnection::FbConnection(const FbClient& client, const ConnectionParams& params)
    : client_(client), params_(params) {
  const std::string block = databaseParameterBlock(params);
  ISC_STATUS_ARRAY status;
  // If the attach fails, check raises before the object exists, so the destructor never runs and
  // nothing is detached.
  client_.attachDatabase(status, 0, params.database.c_str(), &handle_, short(block.size()),
                         block.data());
  check(client_, status);
}

FbConnection::~FbConnection() {
  // Statuses are ignored because the destructor cannot report them. Running transactions are
  // rolled back first, then a retained context is committed, and only then is the attachment
  // detached.
  ISC_STATUS_ARRAY status;
  for (auto& transaction : transactions_) {
    client_.rollbackTransaction(status, transaction->handle());
  }
  if (retained_ != 0)
    client_.commitTransaction(status, &retained_);
  client_.detachDatabase(status, &handle_);
}

FbTransaction* FbConnection::startTransaction() {
  // A context kept by a retaining commit is handed to the next transaction instead of starting a
  // new one. retained_ is cleared so that only one transaction takes it over.
  isc_tr_handle handle = retained_;
  if (handle == 0) {
    const std::string block = transactionParameterBlock(params_);
    TransactionExistenceBlock existence{&handle_, int(block.size()), block.data()};
    ISC_STATUS_ARRAY status;
    client_.startMultiple(status, &handle, 1, &existence);
    check(client_, status);
  }
  retained_ = 0;
  transactions_.push_back(std::make_unique<FbTransaction>(*this, handle));
  return transactions_.back().get();
}

void FbConnection::commit(FbTransaction* transaction) {
  ISC_STATUS_ARRAY status;
  // After a retaining commit the handle stays valid and is kept in retained_ for the next
  // startTransaction. If the commit fails, check raises before forget, so the transaction stays
  // owned and can be rolled back.
  if (params_.commitRetain) {
    client_.commitRetaining(status, transaction->handle());
    check(client_, status);
    retained_ = *transaction->handle();
  } else {
    client_.commitTransaction(status, transaction->handle());
    check(client_, status);
  }
  forget(transaction);
}

void FbConnection::rollback(FbTransaction* transaction) {
  ISC_STATUS_ARRAY status;
  client_.rollbackTransaction(status, transaction->handle());
  // A rollback that fails (connection lost) still leaves nothing to keep: forget it anyway.
  forget(transaction);
  check(client_, status);
}

void FbConnection::forget(FbTransaction* transaction) {
  // Erasing destroys the owned FbTransaction, so the pointer passed in dangles afterwards.
  std::erase_if(transactions_,
                [transaction](const auto& owned) { return owned.get() == transaction; });
}

}  // namespace dbx::driver
