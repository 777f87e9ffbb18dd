// Status codes of a lost attachment.
#include "dbx/driver/lost_connection.h"

#include <algorithm>
#include <array>

namespace dbx::driver {
namespace {

// The gds codes that count as a lost attachment; a status vector matches when any of its
// isc_arg_gds entries carries one of them.
constexpr std::array<ISC_STATUS, 9> kLostConnectionCodes = {
    isc_bad_db_handle,      isc_shutdown,     isc_conn_lost,
    isc_network_error,      isc_net_read_err, isc_net_write_err,
    isc_lost_db_connection, isc_att_shutdown, isc_net_server_shutdown,
};

}  // namespace

bool reportsLostConnection(const ISC_STATUS* status) {
  // The vector is a run of clusters, each starting with its argument type, ending at isc_arg_end;
  // how far to step depends on that type.
  for (const ISC_STATUS* entry = status; entry[0] != isc_arg_end;) {
    switch (entry[0]) {
      case isc_arg_gds:
        if (std::ranges::find(kLostConnectionCodes, entry[1]) != kLostConnectionCodes.end())
          return true;
        entry += 2;
        break;
      case isc_arg_warning:
        return false;
      // An isc_arg_cstring cluster holds a length and a pointer after its type, hence three
      // entries; other types hold one value.
      case isc_arg_cstring:
        entry += 3;
        break;
      default:
        entry += 2;
        break;
    }
  }
  return false;
}

}  // namespace dbx::driver
