// A driver library for tests: the Firebird driver's function table with failures injected
// into chosen calls. Loaded by TSQLConnection like the real driver (same entry point); the
// test arms it through dbxFaultInject, found with dlsym on the same library.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dbx/driver/dbx_driver.h"

namespace {

const DbxDriverApi* real = nullptr;
DbxDriverApi faulty;

struct Fault {
  std::string function;  // "" when disarmed
  int nth = 0;
  bool persistent = false;
  int calls = 0;
};
Fault fault;

// True when this call of function is to fail.
bool failNow(const char* function) {
  if (fault.function != function)
    return false;
  ++fault.calls;
  return fault.persistent ? fault.calls >= fault.nth : fault.calls == fault.nth;
}

int injected(DbxError* error) {
  error->code = DBX_ERROR_DATABASE;
  error->sqlCode = -902;
  error->gdsCode = 0;
  error->connectionLost = 0;
  std::snprintf(error->message, sizeof(error->message), "injected failure");
  return DBX_ERROR_DATABASE;
}

int prepare(DbxTransaction* transaction, const char* sql, DbxStatement** statement,
            DbxError* error) {
  return failNow("prepare") ? injected(error) : real->prepare(transaction, sql, statement, error);
}

int execute(DbxStatement* statement, DbxError* error) {
  return failNow("execute") ? injected(error) : real->execute(statement, error);
}

int fetch(DbxStatement* statement, int* hasRow, DbxError* error) {
  return failNow("fetch") ? injected(error) : real->fetch(statement, hasRow, error);
}

// A commit that fails loses the transaction, as a broken connection would.
int commit(DbxTransaction* transaction, DbxError* error) {
  if (!failNow("commit"))
    return real->commit(transaction, error);
  DbxError ignored{};
  real->rollback(transaction, &ignored);
  return injected(error);
}

}  // namespace

// Makes call nth (1-based) of function fail, or every call from the nth on when persistent;
// an empty function disarms. Counting starts at this call.
extern "C" __attribute__((visibility("default"))) void dbxFaultInject(const char* function, int nth,
                                                                      int persistent) {
  fault = Fault{function, nth, persistent != 0, 0};
}

extern "C" __attribute__((visibility("default"))) const DbxDriverApi* getSQLDriverINTERBASE(
    uint32_t apiVersion) {
  if (real == nullptr) {
    void* library = dlopen(DBX_REAL_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
    auto getDriver =
        library == nullptr
            ? nullptr
            : reinterpret_cast<DbxGetDriverFunction>(dlsym(library, DBX_FIREBIRD_ENTRY_POINT));
    real = getDriver == nullptr ? nullptr : getDriver(apiVersion);
    if (real == nullptr)
      return nullptr;
    faulty = *real;
    faulty.prepare = prepare;
    faulty.execute = execute;
    faulty.fetch = fetch;
    faulty.commit = commit;
  }
  return apiVersion == DBX_DRIVER_API_VERSION ? &faulty : nullptr;
}
