// The connection over the Firebird driver, on embedded database files.
#include "dbx/sql_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dbx/database_error.h"
#include "dbx/sql_query.h"
#include "tests/dbx/test_database.h"

namespace dbx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TestDatabase;

// The first value of the first row of sql, as text.
QString firstValue(TSQLConnection& connection, const QString& sql) {
  // The query closes when it is destroyed at return.
  TSQLQuery query("SQLQuery1");
  query.setSQLConnection(&connection);
  query.setSQL(sql);
  query.open();
  return query.field(0).asString();
}

// The DriverName line is removed from the params, yet the text handed to the driver equals the
// full list joined by '\n'. So the connection puts DriverName back as the first line.
TEST(TSQLConnection, HandsTheParameterLinesToTheDriverDriverNameFirst) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  TSQLConnection connection("SQLConnection1");
  connection.setLoginPrompt(false);
  QStringList params = database.params();
  params.removeFirst();  // the connection adds the DriverName line itself
  connection.setParams(params);
  connection.open();

  EXPECT_TRUE(connection.connected());
  EXPECT_EQ(connection.driverParameterText(), database.params().join('\n'));
  EXPECT_EQ(connection.quoteChar(), QChar('"'));
  // Dialect 3 (quoted identifiers) and the user from User_Name.
  EXPECT_EQ(firstValue(connection, "select current_user as \"who\" from rdb$database"), "SYSDBA");
}

// executeDirect commits by itself: a second attachment already counts the row. The log holds the
// statement text exactly as given.
TEST(TSQLConnection, ExecuteDirectCommitsAndIsLogged) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto writer = database.connect();
  writer->setStatementLogEnabled(true);
  const QString insert = "Insert into ENSAIOS (CODIGOCOMP, CODIGOESPEC) values ('TA-101', 7)";
  writer->executeDirect(insert);

  auto reader = database.connect("Other");
  EXPECT_EQ(firstValue(*reader, "select count(*) from ENSAIOS"), "1");
  EXPECT_THAT(writer->statementLog(), ElementsAre(insert));
}

// Without setStatementLogEnabled(true), executed statements are not logged.
TEST(TSQLConnection, StatementLogIsOffByDefault) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto connection = database.connect();
  connection->executeDirect("Delete from ENSAIOS where CODIGOESPEC = 1");
  EXPECT_TRUE(connection->statementLog().isEmpty());
}

// After rollback no transaction is open, so commit throws EDatabaseError.
TEST(TSQLConnection, ExplicitTransactionRollsBack) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto connection = database.connect();
  connection->startTransaction();
  EXPECT_TRUE(connection->inTransaction());
  connection->executeDirect("Insert into ENSAIOS (CODIGOCOMP, CODIGOESPEC) values ('A', 1)");
  connection->rollback();
  EXPECT_FALSE(connection->inTransaction());
  EXPECT_EQ(firstValue(*connection, "select count(*) from ENSAIOS"), "0");
  EXPECT_THROW(connection->commit(), EDatabaseError);
}

// Opens a second connection to database with one parameter line replaced.
std::unique_ptr<TSQLConnection> connectWith(const TestDatabase& database, const QString& from,
                                            const QString& to) {
  auto connection = std::make_unique<TSQLConnection>("Configured");
  connection->setLoginPrompt(false);
  connection->setParams(database.params());
  connection->params().replaceInStrings(from, to);
  connection->open();
  return connection;
}

// The reader's explicit transaction counts rows before and after another attachment commits an
// insert. Read committed sees the new row (1), while RepeatableRead keeps the count from its start
// (0).
TEST(TSQLConnection, IsolationDecidesWhatAnOpenTransactionSees) {
  struct Case {
    const char* isolation;
    const char* countAfterOtherInsert;
  } const cases[] = {{"ReadCommited", "1"}, {"RepeatableRead", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isolation);
    TestDatabase database(testing::programSchema());
    ASSERT_TRUE(database.ok());
    auto reader = connectWith(database, "Interbase TransIsolation=ReadCommited",
                              QString("Interbase TransIsolation=") + c.isolation);
    reader->startTransaction();
    EXPECT_EQ(firstValue(*reader, "select count(*) from ENSAIOS"), "0");
    // The temporary writer's executeDirect commits, and the writer is destroyed at the end of the
    // statement.
    database.connect("Writer")->executeDirect("Insert into ENSAIOS values ('A', 1)");
    EXPECT_EQ(firstValue(*reader, "select count(*) from ENSAIOS"), c.countAfterOtherInsert);
    reader->commit();
  }
}

// The holder's uncommitted update locks the row. With WaitOnLocks=False the other update fails at
// once with a conflict. The rollback releases the lock.
TEST(TSQLConnection, WaitOnLocksFalseReportsALockConflictAtOnce) {
  TestDatabase database(testing::programSchema() + "INSERT INTO ENSAIOS VALUES ('A', 1); COMMIT;");
  ASSERT_TRUE(database.ok());
  auto holder = database.connect("Holder");
  holder->startTransaction();
  holder->executeDirect("Update ENSAIOS set CODIGOESPEC = 2");
  auto other = connectWith(database, "WaitOnLocks=True", "WaitOnLocks=False");
  try {
    other->executeDirect("Update ENSAIOS set CODIGOESPEC = 3");
    FAIL() << "no exception";
  } catch (const ESQLDatabaseError& error) {
    EXPECT_THAT(error.message().toStdString(),
                HasSubstr("update conflicts with concurrent update"));
  }
  holder->rollback();
}

// With CommitRetain=True, both rows from separate executeDirect calls are committed: another
// attachment and the writer itself count 2.
TEST(TSQLConnection, CommitRetainKeepsCommittedWorkVisible) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto writer = connectWith(database, "CommitRetain=False", "CommitRetain=True");
  writer->executeDirect("Insert into ENSAIOS values ('A', 1)");
  writer->executeDirect("Insert into ENSAIOS values ('B', 2)");
  EXPECT_EQ(firstValue(*database.connect("Reader"), "select count(*) from ENSAIOS"), "2");
  EXPECT_EQ(firstValue(*writer, "select count(*) from ENSAIOS"), "2");
}

// Closing the connection makes its open queries inactive. Opening a query reconnects it.
// Destroying the connection deactivates the query and clears its link to the connection.
TEST(TSQLConnection, ClosingClosesTheOpenQueries) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto connection = database.connect();
  TSQLQuery query("SQLQuery1");
  query.setSQLConnection(connection.get());
  query.setSQL("select * from ENSAIOS");
  query.open();
  connection->close();
  EXPECT_FALSE(query.active());

  query.open();  // reconnects
  EXPECT_TRUE(connection->connected());
  connection.reset();
  EXPECT_FALSE(query.active());
  EXPECT_EQ(query.sqlConnection(), nullptr);
}

// The message is Firebird's status texts joined by '\n', with SQL code -204.
TEST(TSQLConnection, RejectedStatementRaisesFirebirdText) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto connection = database.connect();
  const QString attachment = firstValue(*connection, "select current_connection from rdb$database");
  try {
    connection->executeDirect("Delete from PRODUTOS where CODIGO = 1");
    FAIL() << "no exception";
  } catch (const ESQLDatabaseError& error) {
    EXPECT_EQ(error.message(),
              "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nPRODUTOS\nAt line 1, "
              "column 13");
    EXPECT_EQ(error.sqlCode(), -204);
  }
  // An error of the statement itself leaves the attachment in use.
  EXPECT_EQ(firstValue(*connection, "select current_connection from rdb$database"), attachment);
}

// The attachment of `connection` is ended from another one, as a server shutting it down
// would: its next statement fails with the lost connection, the one after that reconnects.
TEST(TSQLConnection, LostAttachmentFailsOneStatementThenReconnects) {
  // Deleting the row from mon$attachments ends that attachment. The failing statement leaves
  // connectedChanged silent; the next statement emits false then true as it reconnects. The query
  // from the old attachment is closed, and the insert is written once.
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  auto connection = database.connect();
  QList<bool> changes;
  QObject::connect(connection.get(), &TSQLConnection::connectedChanged,
                   [&changes](bool connected) { changes.append(connected); });
  const QString attachment = firstValue(*connection, "select current_connection from rdb$database");
  TSQLQuery open("SQLQuery1");
  open.setSQLConnection(connection.get());
  open.setSQL("select CODIGOESPEC from ESPECIFICACOES");
  open.open();
  database.connect("Other")->executeDirect(
      "delete from mon$attachments where mon$attachment_id = " + attachment);

  const QString insert = "Insert into ENSAIOS (CODIGOCOMP, CODIGOESPEC) values ('TA-101', 7)";
  try {
    connection->executeDirect(insert);
    FAIL() << "no exception";
  } catch (const ESQLDatabaseError& error) {
    // The failed statement's own error reaches the caller; nothing retried it.
    EXPECT_THAT(error.message().toStdString(), HasSubstr("shutdown"));
  }
  EXPECT_TRUE(changes.isEmpty());
  connection->executeDirect(insert);
  EXPECT_THAT(changes, ElementsAre(false, true));
  EXPECT_FALSE(open.active());
  EXPECT_NE(firstValue(*connection, "select current_connection from rdb$database"), attachment);
  EXPECT_EQ(firstValue(*database.connect("Reader"), "select count(*) from ENSAIOS"), "1");
}

// Each open fails with Firebird's text and leaves the connection disconnected, whether embedded or
// through a host.
TEST(TSQLConnection, ConnectFailuresRaiseTypedErrors) {
  struct Case {
    const char* name;
    QString database;
    const char* text;
  } const cases[] = {
      {"missing file", "/nonexistent/folder/missing.fdb",
       "I/O error during \"open\" operation for file \"/nonexistent/folder/missing.fdb\""},
      {"no server on the port", "127.0.0.1/3059:/tmp/none.fdb",
       "Unable to complete network request to host \"127.0.0.1\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSQLConnection connection("SQLConnection1");
    connection.setLoginPrompt(false);
    connection.setParams(testing::programParams(c.database));
    try {
      connection.open();
      ADD_FAILURE() << "no exception";
    } catch (const ESQLDatabaseError& error) {
      EXPECT_THAT(error.message().toStdString(), HasSubstr(c.text));
    }
    EXPECT_FALSE(connection.connected());
  }
}

// None of these cases ever opens the file. A missing driver library or a bad parameter line stops
// open before any connect, and the messages are checked by substring.
TEST(TSQLConnection, BadSettingsRaiseBeforeConnecting) {
  struct Case {
    const char* name;
    QString library;
    QString line;
    const char* text;
  } const cases[] = {
      {"unknown driver library", "libdbx-missing.so", "", "Unable to load the driver library"},
      {"bad dialect", "libdbxfb.so", "SQLDialect=2", "bad connection parameter value"},
      {"bad isolation", "libdbxfb.so", "Interbase TransIsolation=Chaos",
       "bad connection parameter value"},
      {"line without equals sign", "libdbxfb.so", "Trim Char", "without '='"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSQLConnection connection("SQLConnection1");
    connection.setLoginPrompt(false);
    connection.setLibraryName(c.library);
    connection.setParams(testing::programParams("/tmp/never-opened.fdb"));
    // The bad line is appended after the program's valid lines.
    if (!c.line.isEmpty())
      connection.params().append(c.line);
    try {
      connection.open();
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& error) {
      EXPECT_THAT(error.message().toStdString(), HasSubstr(c.text));
    }
  }
}

// The login prompt is left on here. The handler receives the user from User_Name. Returning false
// cancels the open with EDatabaseError. With the prompt off, the handler is not called.
TEST(TSQLConnection, LoginPromptOnAsksTheHandler) {
  TestDatabase database(testing::programSchema());
  ASSERT_TRUE(database.ok());
  TSQLConnection connection("SQLConnection1");
  connection.setParams(database.params());
  QString askedUser;
  connection.setLoginHandler([&](QString& user, QString&) {
    askedUser = user;
    return false;
  });
  EXPECT_THROW(connection.open(), EDatabaseError);
  EXPECT_EQ(askedUser, "sysdba");
  EXPECT_FALSE(connection.connected());

  connection.setLoginPrompt(false);
  askedUser.clear();
  connection.open();
  EXPECT_TRUE(askedUser.isEmpty());
}

}  // namespace
}  // namespace dbx
