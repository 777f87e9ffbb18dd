// Queries: reading values of every kind, empty results, cursor movement.
#include "dbx/sql_query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "dbx/database_error.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_text.h"
#include "tests/dbx/test_database.h"

namespace dbx {
namespace {

using testing::TestDatabase;

// Three rows for the tests below: row 1 fills every column, row 2 is NULL in all but ID, and row 3
// holds edge values (blanks after VARCHAR text, two multi-byte letters in CHAR(6), zeros, an empty
// blob, FALSE). The closing COMMIT makes the rows committed before the fixture connects.
const QString kValuesSchema =
    "CREATE TABLE VALORES (ID INTEGER NOT NULL, TEXTO VARCHAR(20), FIXO CHAR(6),"
    " NUMERO INTEGER, GRANDE BIGINT, PRECO NUMERIC(9,2), NOTA BLOB SUB_TYPE TEXT,"
    " DIA DATE, MOMENTO TIMESTAMP, ATIVO BOOLEAN, RAZAO DOUBLE PRECISION);"
    "INSERT INTO VALORES VALUES (1, 'Ação', 'ab', -42, 9876543210, 12.5, 'Observação longa',"
    " '2024-03-05', '2024-03-05 14:07:09', TRUE, 0.25);"
    "INSERT INTO VALORES VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO VALORES VALUES (3, 'x  ', 'çõ', 0, 0, 0, '', NULL, NULL, FALSE, -1.5);"
    "COMMIT;";

// Each test gets a fresh database built from kValuesSchema, an open connection to it and a query
// named "SQLQuery1" bound to that connection. The query's name appears in its error messages (see
// UnknownFieldNamesTheDataset).
class TSQLQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If the database failed to build, the ASSERT in SetUp stops here, so the test body never runs
    // against it.
    ASSERT_TRUE(database_.ok());
    connection_ = database_.connect();
    // The query gets a plain pointer. This works because members are destroyed in reverse order,
    // so query_ goes before connection_, and connection_ before database_.
    query_.setSQLConnection(connection_.get());
  }

  // Opens "select * from VALORES where ID = id".
  void openRow(int id) {
    query_.setSQL(QString("select * from VALORES where ID = %1").arg(id));
    query_.open();
  }

  // Declared first, so the database exists before connection_ connects to it.
  TestDatabase database_{kValuesSchema};
  std::unique_ptr<TSQLConnection> connection_;
  TSQLQuery query_{"SQLQuery1"};
};

// Each case opens its row again and compares asString. asInteger is checked only where the case
// gives a value, because it throws for some types, as the checks after the loop show. Example:
// FIXO is CHAR(6) holding 'ab', so it reads as "ab" plus four blanks, since the fixture's
// parameters carry "Trim Char=False".
TEST_F(TSQLQueryTest, ReadsValuesAsTextAndInteger) {
  struct Case {
    int id;
    const char* field;
    QString text;
    std::optional<qint32> integer;
  } const cases[] = {
      {1, "NUMERO", "-42", -42},
      {1, "TEXTO", "Ação", std::nullopt},
      {1, "FIXO", "ab    ", std::nullopt},  // CHAR keeps its trailing blanks
      {1, "GRANDE", "9876543210", std::nullopt},
      {1, "PRECO", "12.5", std::nullopt},
      {1, "NOTA", "Observação longa", std::nullopt},
      {1, "DIA", "2024-03-05", std::nullopt},
      {1, "MOMENTO", "2024-03-05 14:07:09", std::nullopt},
      {1, "ATIVO", "True", std::nullopt},
      {1, "RAZAO", "0.25", std::nullopt},
      {2, "TEXTO", "", 0},  // NULL reads as empty text and 0
      {2, "NUMERO", "", 0},
      {3, "TEXTO", "x  ", std::nullopt},  // VARCHAR keeps what was stored
      {3, "FIXO", "çõ    ", std::nullopt},
      {3, "NUMERO", "0", 0},
      {3, "ATIVO", "False", std::nullopt},
      {3, "NOTA", "", std::nullopt},
      {2, "NOTA", "", 0},
  };
  for (const Case& c : cases) {
    // One loop checks every case, so the trace names the field and row in any failure.
    SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.id));
    openRow(c.id);
    TField field = query_.fieldByName(c.field);
    EXPECT_EQ(field.asString(), c.text);
    if (c.integer) {
      EXPECT_EQ(field.asInteger(), *c.integer);
    }
  }
  openRow(1);
  // 9876543210 is above the qint32 maximum of 2147483647, so asInteger throws rather than giving a
  // value.
  EXPECT_THROW(query_.fieldByName("GRANDE").asInteger(), EDatabaseError);
  EXPECT_THROW(query_.fieldByName("TEXTO").asInteger(), EDatabaseError);
  // A non-null column gives a valid QVariant. Row 2's NULL is told apart only by isNull, since
  // asString gives "" and asInteger gives 0.
  EXPECT_TRUE(query_.fieldByName("NUMERO").value().isValid());
  openRow(2);
  EXPECT_TRUE(query_.fieldByName("NUMERO").isNull());
}

// The connection is closed and opened again so the changed parameter takes effect at open.
// replaceInStrings matches only the exact entry "Trim Char=False" that programParams writes.
TEST_F(TSQLQueryTest, TrimCharTrueCutsTrailingBlanksOfFixedText) {
  connection_->close();
  connection_->params().replaceInStrings("Trim Char=False", "Trim Char=True");
  connection_->open();
  openRow(1);
  EXPECT_EQ(query_.fieldByName("FIXO").asString(), "ab");
  // Only fixed-length CHAR text is trimmed: VARCHAR comes back as stored.
  EXPECT_EQ(query_.fieldByName("TEXTO").asString(), "Ação");
}

TEST_F(TSQLQueryTest, EmptyResultReadsEmptyTextAndZero) {
  query_.setSQL("Select max(NUMERO) as MAIORCODIGO from VALORES where ID > 10");
  query_.open();
  // max() over no rows still yields one row whose value is NULL, so eof is false and the NULL
  // reads as 0.
  EXPECT_FALSE(query_.eof());  // an aggregate gives one row holding null
  EXPECT_EQ(query_.fieldByName("MAIORCODIGO").asInteger(), 0);

  // ID 99 matches no row: eof is true right after open, but fields can still be read, as "" and 0,
  // and recNo is 0.
  openRow(99);
  EXPECT_TRUE(query_.eof());
  EXPECT_EQ(query_.fieldByName("TEXTO").asString(), "");
  EXPECT_EQ(query_.fieldByName("NUMERO").asInteger(), 0);
  EXPECT_EQ(query_.recNo(), 0);
}

TEST_F(TSQLQueryTest, WalksRowsToEof) {
  query_.setSQL("select ID from VALORES order by ID");
  query_.open();
  QStringList ids;
  while (!query_.eof()) {
    ids << query_.fieldByName("ID").asString();
    query_.next();
  }
  EXPECT_EQ(ids, QStringList({"1", "2", "3"}));
  // Once the cursor is past the last row, fields read as empty, as in an empty result.
  EXPECT_EQ(query_.fieldByName("ID").asString(), "");
}

// Forty literal columns C1 to C40 from rdb$database, the one-row system table. Checking both C1
// and C40 catches a column lost at either end when the columns are described.
TEST_F(TSQLQueryTest, DescribesMoreColumnsThanFirstAllocated) {
  QStringList columns;
  for (int i = 1; i <= 40; ++i)
    columns << QString("%1 as C%1").arg(i);
  query_.setSQL("select " + columns.join(", ") + " from rdb$database");
  query_.open();
  ASSERT_EQ(query_.fieldCount(), 40);
  EXPECT_EQ(query_.fieldByName("C1").asInteger(), 1);
  EXPECT_EQ(query_.fieldByName("C40").asInteger(), 40);
}

TEST_F(TSQLQueryTest, SetSqlDiscardsThePreviousResult) {
  openRow(1);
  query_.setSQL("select ID from VALORES where ID = 3");
  // setSQL closes the open query, so fields can no longer be looked up until open() runs again.
  EXPECT_FALSE(query_.active());
  EXPECT_THROW(query_.fieldByName("TEXTO"), EDatabaseError);
  query_.open();
  EXPECT_EQ(query_.fieldByName("ID").asInteger(), 3);
}

TEST_F(TSQLQueryTest, UnknownFieldNamesTheDataset) {
  openRow(1);
  try {
    query_.fieldByName("NAOEXISTE");
    FAIL() << "no exception";
  } catch (const EDatabaseError& error) {
    // The message is the query's name, then the missing field's name in quotes.
    EXPECT_EQ(error.message(), "SQLQuery1: Field 'NAOEXISTE' not found");
  }
}

TEST_F(TSQLQueryTest, ExecSqlReturnsRowsAffected) {
  query_.setSQL("update VALORES set NUMERO = 5 where ID < 3");
  // Rows 1 and 2 match ID < 3, so two rows are counted.
  EXPECT_EQ(query_.execSQL(), 2);
  openRow(2);
  EXPECT_EQ(query_.fieldByName("NUMERO").asInteger(), 5);
}

TEST_F(TSQLQueryTest, QuotedTextSplicesAValueWithQuotes) {
  // The name holds three single quotes. The round trip through insert and select must give back
  // the exact text, and text without quotes must come back unchanged.
  const QString name = "D'água 'x'";
  connection_->executeDirect("Insert into VALORES (ID, TEXTO) values (4, '" + quotedSqlText(name) +
                             "')");
  query_.setSQL("select TEXTO from VALORES where TEXTO = '" + quotedSqlText(name) + "'");
  query_.open();
  EXPECT_EQ(query_.fieldByName("TEXTO").asString(), name);
  EXPECT_EQ(quotedSqlText("sem aspas"), "sem aspas");
}

}  // namespace
}  // namespace dbx
