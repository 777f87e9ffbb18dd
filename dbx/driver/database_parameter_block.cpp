// Building the database parameter block.
#include "dbx/driver/database_parameter_block.h"

#include <ibase.h>

#include "dbx/driver/driver_failure.h"

namespace dbx::driver {
namespace {

void addText(std::string* block, char tag, const std::string& value) {
  if (value.size() > 255) {
    throw DriverFailure(DBX_ERROR_ARGUMENT, "connection parameter too long (over 255 bytes)");
  }
  block->push_back(tag);
  block->push_back(char(value.size()));
  block->append(value);
}

}  // namespace

bool namesServer(const std::string& database) {
  if (database.find("://") != std::string::npos)
    return true;
  // A colon ends a host name ("host:" or "host/port:") unless the text is an absolute path,
  // whose folders may hold colons.
  return !database.starts_with('/') && database.find(':') != std::string::npos;
}

std::string databaseParameterBlock(const ConnectionParams& params) {
  std::string block(1, char(isc_dpb_version1));
  if (!params.userName.empty())
    addText(&block, isc_dpb_user_name, params.userName);
  if (!params.password.empty())
    addText(&block, isc_dpb_password, params.password);
  if (!params.roleName.empty())
    addText(&block, isc_dpb_sql_role_name, params.roleName);
  addText(&block, isc_dpb_lc_ctype, "UTF8");
  block.push_back(char(isc_dpb_sql_dialect));
  block.push_back(4);
  block.append({char(params.sqlDialect), 0, 0, 0});
  if (!namesServer(params.database))
    addText(&block, isc_dpb_config, "Providers=Engine12");
  return block;
}

}  // namespace dbx::driver
