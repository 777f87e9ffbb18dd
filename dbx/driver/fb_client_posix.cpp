// Loading the Firebird client library with dlopen.
#include "dbx/driver/fb_client.h"

#include <dlfcn.h>

#include <map>
#include <memory>

namespace dbx::driver {
namespace {

// Looks up one symbol and casts it to the pointer type of the matching FbClient field. When the
// symbol is missing, *error names it and *function is left unchanged.
template <typename Function>
bool resolve(void* library, const char* symbol, Function* function, std::string* error) {
  void* address = dlsym(library, symbol);
  if (address == nullptr) {
    *error = std::string("the database client library has no function ") + symbol;
    return false;
  }
  *function = reinterpret_cast<Function>(address);
  return true;
}

bool resolveAll(void* library, FbClient* client, std::string* error) {
  // The && chain stops at the first missing symbol, so *error names exactly that one and the later
  // fields stay unset. The caller then discards the whole FbClient.
  return resolve(library, "isc_attach_database", &client->attachDatabase, error) &&
         resolve(library, "isc_detach_database", &client->detachDatabase, error) &&
         resolve(library, "isc_start_multiple", &client->startMultiple, error) &&
         resolve(library, "isc_commit_transaction", &client->commitTransaction, error) &&
         resolve(library, "isc_commit_retaining", &client->commitRetaining, error) &&
         resolve(library, "isc_rollback_transaction", &client->rollbackTransaction, error) &&
         resolve(library, "isc_dsql_execute_immediate", &client->executeImmediate, error) &&
         resolve(library, "isc_dsql_allocate_statement", &client->allocateStatement, error) &&
         resolve(library, "isc_dsql_prepare", &client->prepare, error) &&
         resolve(library, "isc_dsql_describe", &client->describe, error) &&
         resolve(library, "isc_dsql_describe_bind", &client->describeBind, error) &&
         resolve(library, "isc_dsql_execute", &client->execute, error) &&
         resolve(library, "isc_dsql_fetch", &client->fetch, error) &&
         resolve(library, "isc_dsql_free_statement", &client->freeStatement, error) &&
         resolve(library, "isc_dsql_sql_info", &client->sqlInfo, error) &&
         resolve(library, "isc_sqlcode", &client->sqlcode, error) &&
         resolve(library, "fb_interpret", &client->interpret, error) &&
         resolve(library, "isc_open_blob2", &client->openBlob, error) &&
         resolve(library, "isc_get_segment", &client->getSegment, error) &&
         resolve(library, "isc_close_blob", &client->closeBlob, error) &&
         resolve(library, "isc_decode_sql_date", &client->decodeDate, error) &&
         resolve(library, "isc_decode_sql_time", &client->decodeTime, error) &&
         resolve(library, "isc_decode_timestamp", &client->decodeTimestamp, error) &&
         resolve(library, "isc_vax_integer", &client->vaxInteger, error);
}

}  // namespace

// Clients are cached by the exact name string, so two spellings of one library give two entries. A
// cached FbClient, and its open library, last until the process ends, which keeps the references
// held by each FbConnection valid.
const FbClient* loadFbClient(const std::string& libraryName, std::string* error) {
  static std::map<std::string, std::unique_ptr<FbClient>> loaded;
  auto found = loaded.find(libraryName);
  if (found != loaded.end())
    return found->second.get();

  // RTLD_NOW resolves all of the library's undefined symbols at load time, so a broken library
  // fails here rather than on a later call. RTLD_LOCAL keeps its symbols out of the global lookup
  // scope.
  void* library = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    *error = "cannot load the database client library " + libraryName + ": " +
             (reason != nullptr ? reason : "unknown error");
    return nullptr;
  }
  auto client = std::make_unique<FbClient>();
  // When a function is missing, the library is closed and nothing is cached, so a later connect
  // with the same name tries to load it again.
  if (!resolveAll(library, client.get(), error)) {
    dlclose(library);
    return nullptr;
  }
  return loaded.emplace(libraryName, std::move(client)).first->second.get();
}

}  // namespace dbx::driver
