// The connection path through a Firebird server on 127.0.0.1 (started by the test fixture).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGlobal>

#include "dbx/database_error.h"
#include "dbx/database_location.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_query.h"
#include "tests/dbx/test_database.h"

namespace dbx {
namespace {

using testing::TestDatabase;

// The variable is unset again before open, so only its value at databaseFromEnvironment reaches
// the connection. A non-ASCII name then survives the round trip. mon$remote_protocol TCPv4 shows
// the attachment went over the network.
TEST(ServerConnection, DatabaseFromTheEnvironmentReachesTheServer) {
  TestDatabase database(testing::programSchema(), TestDatabase::Access::kServer);
  ASSERT_TRUE(database.ok());
  qputenv(kDatabaseEnvironmentVariable, database.database().toUtf8());
  TSQLConnection connection("SQLConnection1");
  connection.setLoginPrompt(false);
  connection.setParams(
      testing::programParams(databaseFromEnvironment("127.0.0.1:/var/lib/narvesta/dados/x.bd")));
  qunsetenv(kDatabaseEnvironmentVariable);
  connection.open();

  const QString name = "Índice de refração (20 °C)";
  connection.executeDirect("Insert into ESPECIFICACOES values (1, '" + name + "', 'Mínimo')");
  TSQLQuery query("SQLQuery1");
  query.setSQLConnection(&connection);
  query.setSQL(
      "select ENSAIO, char_length(ENSAIO) as N, mon$remote_protocol as P "
      "from ESPECIFICACOES, mon$attachments where mon$attachment_id = "
      "current_connection");
  query.open();
  EXPECT_EQ(query.fieldByName("ENSAIO").asString(), name);
  // char_length counts characters and QString::size counts UTF-16 units. Every character of this
  // name fits one unit, so they match.
  EXPECT_EQ(query.fieldByName("N").asInteger(), name.size());
  EXPECT_EQ(query.fieldByName("P").asString().trimmed(), "TCPv4");
}

TEST(ServerConnection, WrongPasswordRaisesFirebirdText) {
  TestDatabase database(testing::programSchema(), TestDatabase::Access::kServer);
  ASSERT_TRUE(database.ok());
  TSQLConnection connection("SQLConnection1");
  connection.setLoginPrompt(false);
  connection.setParams(database.params());
  // replaceInStrings rewrites the Password line inside the params list.
  connection.params().replaceInStrings("Password=plumbfern", "Password=errada");
  try {
    connection.open();
    FAIL() << "no exception";
  } catch (const ESQLDatabaseError& error) {
    EXPECT_EQ(error.message(),
              "Your user name and password are not defined. Ask your database administrator to "
              "set up a Firebird login.");
  }
  // The failed open leaves the connection disconnected.
  EXPECT_FALSE(connection.connected());
}

}  // namespace
}  // namespace dbx
