// The Firebird client library, loaded at run time, and the ISC functions the driver calls.
#ifndef DBX_DRIVER_FB_CLIENT_H_
#define DBX_DRIVER_FB_CLIENT_H_

#include <ibase.h>

#include <string>

namespace dbx::driver {

// Function pointers resolved from one loaded client library. The library stays loaded for
// the life of the process (unloading a database client with live engine threads is unsafe).
struct FbClient {
  decltype(&isc_attach_database) attachDatabase;
  decltype(&isc_detach_database) detachDatabase;
  decltype(&isc_start_multiple) startMultiple;
  decltype(&isc_commit_transaction) commitTransaction;
  decltype(&isc_commit_retaining) commitRetaining;
  decltype(&isc_rollback_transaction) rollbackTransaction;
  decltype(&isc_dsql_execute_immediate) executeImmediate;
  decltype(&isc_dsql_allocate_statement) allocateStatement;
  decltype(&isc_dsql_prepare) prepare;
  decltype(&isc_dsql_describe) describe;
  decltype(&isc_dsql_describe_bind) describeBind;
  decltype(&isc_dsql_execute) execute;
  decltype(&isc_dsql_fetch) fetch;
  decltype(&isc_dsql_free_statement) freeStatement;
  decltype(&isc_dsql_sql_info) sqlInfo;
  decltype(&isc_sqlcode) sqlcode;
  decltype(&fb_interpret) interpret;
  decltype(&isc_open_blob2) openBlob;
  decltype(&isc_get_segment) getSegment;
  decltype(&isc_close_blob) closeBlob;
  decltype(&isc_decode_sql_date) decodeDate;
  decltype(&isc_decode_sql_time) decodeTime;
  decltype(&isc_decode_timestamp) decodeTimestamp;
  decltype(&isc_vax_integer) vaxInteger;
};

// The client library named libraryName, loaded once per name; null with *error set when it
// cannot be loaded or lacks a function. Not thread-safe on first use of a name.
const FbClient* loadFbClient(const std::string& libraryName, std::string* error);

}  // namespace dbx::driver

#endif  // DBX_DRIVER_FB_CLIENT_H_
