// The attachment's parameter block and the reading of a lost attachment from a status vector.
#include "dbx/driver/database_parameter_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "dbx/driver/driver_failure.h"
#include "dbx/driver/lost_connection.h"

namespace dbx::driver {
namespace {

// The parts are the isc_dpb_config tag, a length byte of 18 (the length of "Providers=Engine12"),
// then that text. Only blocks ending with it restrict the attachment to the embedded engine.
const std::string kEmbeddedOnly = std::string{char(isc_dpb_config), 18} + "Providers=Engine12";

TEST(DatabaseParameterBlock, OnlyAHostlessDatabaseIsEmbeddedOnly) {
  const struct {
    const char* database;
    bool server;
  } cases[] = {
      {"/home/lab/especificacoes.fdb", false},
      {"/srv/a:b/file.fdb", false},
      {"especificacoes", false},
      {"dados/especificacoes.fdb", false},
      {"127.0.0.1:/var/lib/narvesta/dados/narvesta.bd", true},
      {"localhost/3051:/srv/x.fdb", true},
      {"[::1]:/srv/x.fdb", true},
      {"inet://127.0.0.1:3050//srv/x.fdb", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    EXPECT_EQ(namesServer(c.database), c.server);
    ConnectionParams params;
    params.database = c.database;
    params.userName = "sysdba";
    const std::string block = databaseParameterBlock(params);
    EXPECT_EQ(block.ends_with(kEmbeddedOnly), !c.server);
    // Each item is a tag byte, a length byte, then the value; "sysdba" has length 6.
    EXPECT_NE(block.find(std::string{char(isc_dpb_user_name), 6} + "sysdba"), std::string::npos);
  }
}

// 256 bytes do not fit a one-byte length, so building the block throws DriverFailure.
TEST(DatabaseParameterBlock, TooLongValueIsRefused) {
  ConnectionParams params;
  params.password = std::string(256, 'x');
  EXPECT_THROW(databaseParameterBlock(params), DriverFailure);
}

// The vector is tagged words ending at isc_arg_end. An isc_arg_cstring carries a length word
// before its pointer, so the scan must skip both to reach the next code. A network error counts
// only before isc_arg_warning.
TEST(ReportsLostConnection, LooksAtEveryErrorCodeBeforeTheWarnings) {
  const char* text = "127.0.0.1";
  // String arguments in a status vector are pointers stored as status words.
  const auto word = ISC_STATUS(reinterpret_cast<intptr_t>(text));
  const struct {
    const char* name;
    std::vector<ISC_STATUS> status;
    bool lost;
  } cases[] = {
      {"network error after its text",
       {isc_arg_gds, isc_network_error, isc_arg_string, word, isc_arg_gds, isc_net_read_err,
        isc_arg_end},
       true},
      {"lost connection behind a counted string",
       {isc_arg_gds, isc_random, isc_arg_cstring, 9, word, isc_arg_gds, isc_lost_db_connection,
        isc_arg_end},
       true},
      {"attachment shut down", {isc_arg_gds, isc_att_shutdown, isc_arg_end}, true},
      {"no active connection", {isc_arg_gds, isc_bad_db_handle, isc_arg_end}, true},
      {"syntax error",
       {isc_arg_gds, isc_dsql_error, isc_arg_gds, isc_sqlerr, isc_arg_number, -104, isc_arg_end},
       false},
      {"lost connection only as a warning",
       {isc_arg_gds, isc_random, isc_arg_warning, isc_network_error, isc_arg_end},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportsLostConnection(c.status.data()), c.lost);
  }
}

}  // namespace
}  // namespace dbx::driver
