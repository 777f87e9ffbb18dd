// The cached specification list over a provider: fetch, edit, apply, refresh and their errors.
#include "dbx/client_data_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dbx/data_set_provider.h"
#include "dbx/database_error.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_data_set.h"
#include "dbx/sql_query.h"
#include "tests/dbx/test_database.h"

namespace dbx {
namespace {

using ::testing::ElementsAre;
using testing::TestDatabase;

// This is the fetch statement of SQLDS_Espec. It also appears in the logs each time the list is
// refreshed. Its sort order sets the recNo values the tests use: Cor is 1, Odor is 2, pH is 3.
const QString kSelectAll =
    "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES order by ENSAIO, "
    "ESPECIFICACAO";
// BeforeInsert runs this query on the shared connection, so the next code comes from the database
// rather than from the cached rows.
const QString kMaxCode = "Select Max(CODIGOESPEC) as MAIORCODIGO from ESPECIFICACOES";
// The provider builds this insert with quoted table and column names, and it sends the values as
// parameters.
const QString kInsert =
    "insert into \"ESPECIFICACOES\" (\"CODIGOESPEC\", \"ENSAIO\", \"ESPECIFICACAO\") values (?, "
    "?, ?)";

// Odor's NULL text makes the update and delete where clauses use "is null" for that column. The
// COMMIT lets the reader and "other user" connections see the rows.
const QString kRows =
    "INSERT INTO ESPECIFICACOES VALUES (1, 'Cor', 'Incolor');"
    "INSERT INTO ESPECIFICACOES VALUES (2, 'Odor', NULL);"
    "INSERT INTO ESPECIFICACOES VALUES (3, 'pH', 'Entre 6,0 e 7,0');"
    "COMMIT;";

// A string of n characters, every one of them accented (two UTF-8 bytes each).
QString accented(int n) {
  // The string is n characters long but takes 2n bytes. The size tests use it to show that the
  // limits count characters, not bytes.
  return QString(n, QChar(u'ç'));
}

// The data module's chain: SQLDS_Espec -> DSP_Espec -> Especificacoes, with SQLQuery2 for the
// highest code, over a database holding kRows.
class EspecificacoesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Statement logging is switched on before any dataset opens, so the first select is logged
    // too.
    ASSERT_TRUE(database_.ok());
    connection_ = database_.connect();
    connection_->setStatementLogEnabled(true);
    SQLDS_Espec.setSQLConnection(connection_.get());
    SQLDS_Espec.setCommandText(kSelectAll);
    DSP_Espec.setDataSet(&SQLDS_Espec);
    Especificacoes.setProvider(&DSP_Espec);
    SQLQuery2.setSQLConnection(connection_.get());
  }

  // The program's handlers: a new row gets the next code from the database and the given
  // test and text, and every post and delete applies and refreshes.
  void installHandlers(const QString& ensaio, const QString& especificacao) {
    // When the table is empty, the maximum reads as 0, so the first code is 1.
    Especificacoes.setBeforeInsert([this](TDataSet&) {
      SQLQuery2.close();
      SQLQuery2.setSQL(kMaxCode);
      SQLQuery2.open();
      maiorCodigo_ = SQLQuery2.fieldByName("MAIORCODIGO").asInteger();
      SQLQuery2.close();
    });
    // The new row is posted at once, so a single insert() call runs the whole chain: insert, then
    // AfterPost, then apply and refresh.
    Especificacoes.setAfterInsert([this, ensaio, especificacao](TDataSet& dataSet) {
      dataSet.fieldByName("CODIGOESPEC").setAsInteger(maiorCodigo_ + 1);
      dataSet.fieldByName("ENSAIO").setAsString(ensaio);
      dataSet.fieldByName("ESPECIFICACAO").setAsString(especificacao);
      dataSet.post();
    });
    // Refresh comes after apply because refresh fails while any change is still pending, as
    // RowChangedByAnotherUserStaysPendingAndBlocksRefresh shows.
    const auto applyAndRefresh = [this](TDataSet&) {
      Especificacoes.applyUpdates(-1);
      Especificacoes.refresh();
    };
    Especificacoes.setAfterPost(applyAndRefresh);
    Especificacoes.setAfterDelete(applyAndRefresh);
  }

  // Rows of the database as "code|test|text", read through a second connection.
  QStringList storedRows() {
    QStringList rows;
    // NULL prints as "<null>" so that it can be told apart from an empty string.
    readStored("select * from ESPECIFICACOES order by CODIGOESPEC", [&rows](TSQLQuery& query) {
      rows << query.field(0).asString() + "|" + query.field(1).asString() + "|" +
                  (query.field(2).isNull() ? "<null>" : query.field(2).asString());
    });
    return rows;
  }

  // The first column of the first row of sql, read through a second connection.
  QString storedValue(const QString& sql) {
    QString value;
    readStored(sql, [&value](TSQLQuery& query) {
      // Only the first row is kept. If sql returns no rows, the result is a null QString.
      if (value.isNull())
        value = query.field(0).asString();
    });
    return value;
  }

  // Calls readRow for each row of sql, read through a second connection.
  void readStored(const QString& sql, const std::function<void(TSQLQuery&)>& readRow) {
    // The reader connection lives only for this call, so each check sees whatever has been
    // committed up to that moment.
    auto reader = database_.connect("Reader");
    TSQLQuery query("Check");
    query.setSQLConnection(reader.get());
    query.setSQL(sql);
    for (query.open(); !query.eof(); query.next())
      readRow(query);
  }

  // Runs sql on a second connection, as another user of the database would.
  void otherUserExecutes(const QString& sql) { database_.connect("Other")->executeDirect(sql); }

  // Moves Especificacoes to the row whose ENSAIO is ensaio.
  void locate(const QString& ensaio) {
    // The scan starts from the first row each time. If no row matches, the test is marked failed
    // and the cursor is left at eof.
    for (Especificacoes.first(); !Especificacoes.eof(); Especificacoes.next()) {
      if (Especificacoes.fieldByName("ENSAIO").asString() == ensaio)
        return;
    }
    ADD_FAILURE() << "no row " << ensaio.toStdString();
  }

  // Members are destroyed in reverse order of declaration. The datasets therefore go before
  // connection_, and connection_ goes before database_.
  TestDatabase database_{testing::programSchema() + kRows};
  std::unique_ptr<TSQLConnection> connection_;
  TSQLDataSet SQLDS_Espec{"SQLDS_Espec"};
  TDataSetProvider DSP_Espec{"DSP_Espec"};
  TClientDataSet Especificacoes{"Especificacoes"};
  TSQLQuery SQLQuery2{"SQLQuery2"};
  // This value carries the code from BeforeInsert to AfterInsert. The tests also use it afterwards
  // to find the row just inserted.
  int maiorCodigo_ = 0;
};

TEST_F(EspecificacoesTest, OpenFetchesEveryRowWithTheStatementFields) {
  // Opening sends only the select. It fetches all three rows and leaves the cursor on the first
  // row, Cor.
  Especificacoes.open();
  EXPECT_EQ(Especificacoes.recordCount(), 3);
  EXPECT_EQ(Especificacoes.recNo(), 1);
  const QList<TFieldDef> expected = {{"CODIGOESPEC", FieldType::kInteger, 0, true},
                                     {"ENSAIO", FieldType::kString, 100, false},
                                     {"ESPECIFICACAO", FieldType::kString, 250, false}};
  EXPECT_EQ(Especificacoes.fieldDefs(), expected);
  EXPECT_EQ(Especificacoes.fieldByName("ENSAIO").asString(), "Cor");
  EXPECT_THAT(connection_->statementLog(), ElementsAre(kSelectAll));
}

TEST_F(EspecificacoesTest, InsertTakesTheNextCodeFromTheDatabaseAppliesAndRefreshes) {
  // The other user's row with code 50 arrives after open. The new row still gets code 51, because
  // the maximum is read from the database.
  installHandlers("Viscosidade", "Entre 20 e 25 s");
  Especificacoes.open();
  otherUserExecutes("Insert into ESPECIFICACOES values (50, 'Turbidez', 'Máximo 5 NTU')");
  connection_->clearStatementLog();

  Especificacoes.insert();

  EXPECT_THAT(connection_->statementLog(), ElementsAre(kMaxCode, kInsert, kSelectAll));
  // The refresh that follows apply leaves no pending change and returns the list to browse state.
  // It then holds five rows.
  EXPECT_EQ(Especificacoes.changeCount(), 0);
  EXPECT_EQ(Especificacoes.state(), DataSetState::kBrowse);
  EXPECT_EQ(Especificacoes.recordCount(), 5);
  EXPECT_THAT(storedRows(),
              ElementsAre("1|Cor|Incolor", "2|Odor|<null>", "3|pH|Entre 6,0 e 7,0",
                          "50|Turbidez|Máximo 5 NTU", "51|Viscosidade|Entre 20 e 25 s"));
}

TEST_F(EspecificacoesTest, FirstSpecificationOfAnEmptyTableGetsCodeOne) {
  otherUserExecutes("Delete from ESPECIFICACOES");
  installHandlers("Cor", "Incolor");
  Especificacoes.open();
  Especificacoes.insert();
  EXPECT_THAT(storedRows(), ElementsAre("1|Cor|Incolor"));
  // The only row is at recNo 1 after the refresh.
  EXPECT_EQ(Especificacoes.recNo(), 1);
}

// No handlers are installed, so post only changes the cache, and apply is called explicitly. It
// returns the number of changes that failed, here 0.
TEST_F(EspecificacoesTest, UpdateSetsChangedFieldsAndFindsTheRowByAllFetchedValues) {
  Especificacoes.open();
  locate("Odor");
  Especificacoes.edit();
  Especificacoes.fieldByName("ENSAIO").setAsString("Odor característico");
  Especificacoes.post();
  connection_->clearStatementLog();

  EXPECT_EQ(Especificacoes.applyUpdates(-1), 0);

  // The set clause names only the changed column. The where clause compares every fetched value
  // and uses "is null" where the fetched value was NULL.
  EXPECT_THAT(connection_->statementLog(),
              ElementsAre("update \"ESPECIFICACOES\" set \"ENSAIO\" = ? where \"CODIGOESPEC\" = "
                          "? and \"ENSAIO\" = ? and \"ESPECIFICACAO\" is null"));
  EXPECT_THAT(storedRows(),
              ElementsAre("1|Cor|Incolor", "2|Odor característico|<null>", "3|pH|Entre 6,0 e 7,0"));
  EXPECT_EQ(Especificacoes.changeCount(), 0);
}

TEST_F(EspecificacoesTest, DeleteFindsTheRowByAllFetchedValues) {
  // Empty handler values are enough here, since only the AfterDelete apply and refresh take part.
  installHandlers(QString(), QString());
  Especificacoes.open();
  locate("pH");
  connection_->clearStatementLog();

  Especificacoes.deleteRecord();

  EXPECT_EQ(Especificacoes.recordCount(), 2);
  EXPECT_EQ(Especificacoes.changeCount(), 0);
  EXPECT_THAT(connection_->statementLog(),
              ElementsAre("delete from \"ESPECIFICACOES\" where \"CODIGOESPEC\" = ? and "
                          "\"ENSAIO\" = ? and \"ESPECIFICACAO\" = ?",
                          kSelectAll));
  EXPECT_THAT(storedRows(), ElementsAre("1|Cor|Incolor", "2|Odor|<null>"));
}

// The other user's change makes the where clause, built from the old values, match no row. Apply
// records the error on the row and keeps the change. The refresh in AfterPost then throws, and the
// exception escapes from post.
TEST_F(EspecificacoesTest, RowChangedByAnotherUserStaysPendingAndBlocksRefresh) {
  installHandlers(QString(), QString());
  Especificacoes.open();
  otherUserExecutes(
      "Update ESPECIFICACOES set ESPECIFICACAO = 'Entre 5,5 e 6,5' where "
      "CODIGOESPEC = 3");
  locate("pH");
  Especificacoes.edit();
  Especificacoes.fieldByName("ESPECIFICACAO").setAsString("Entre 7,0 e 8,0");
  try {
    Especificacoes.post();
    FAIL() << "no exception";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.message(), "Especificacoes: Must apply updates before refreshing data");
  }

  EXPECT_EQ(Especificacoes.changeCount(), 1);
  EXPECT_EQ(Especificacoes.updateStatus(), UpdateStatus::kModified);
  EXPECT_EQ(Especificacoes.updateErrorText(), "Record not found or changed by another user");
  EXPECT_EQ(Especificacoes.fieldByName("ESPECIFICACAO").asString(), "Entre 7,0 e 8,0");
  EXPECT_THAT(storedRows(), ElementsAre("1|Cor|Incolor", "2|Odor|<null>", "3|pH|Entre 5,5 e 6,5"));

  // Only closing drops the failed change; reopening shows the database's values.
  Especificacoes.close();
  Especificacoes.open();
  locate("pH");
  EXPECT_EQ(Especificacoes.fieldByName("ESPECIFICACAO").asString(), "Entre 5,5 e 6,5");
}

TEST_F(EspecificacoesTest, ApplyCommitsTheChangesThatSucceeded) {
  Especificacoes.open();
  // Three changes now fail or succeed separately. The insert of code 2 hits the key already in
  // use. The Cor edit finds no row, because row 1 is deleted. The pH edit succeeds.
  otherUserExecutes("Delete from ESPECIFICACOES where CODIGOESPEC = 1");
  Especificacoes.insert();  // a code the database already has
  Especificacoes.fieldByName("CODIGOESPEC").setAsInteger(2);
  Especificacoes.fieldByName("ENSAIO").setAsString("Brilho");
  Especificacoes.post();
  for (const char* ensaio : {"Cor", "pH"}) {
    locate(ensaio);
    Especificacoes.edit();
    Especificacoes.fieldByName("ESPECIFICACAO").setAsString("Conforme padrão");
    Especificacoes.post();
  }

  // Apply returns 2 failures. The pH change that succeeded is still committed.
  EXPECT_EQ(Especificacoes.applyUpdates(-1), 2);

  EXPECT_EQ(Especificacoes.changeCount(), 2);
  EXPECT_THAT(storedRows(), ElementsAre("2|Odor|<null>", "3|pH|Conforme padrão"));
  locate("Brilho");
  EXPECT_EQ(Especificacoes.updateStatus(), UpdateStatus::kInserted);
  EXPECT_THAT(Especificacoes.updateErrorText().toStdString(),
              ::testing::HasSubstr("violation of PRIMARY or UNIQUE KEY constraint"));
  // The pending changes go again with the next apply.
  otherUserExecutes("Delete from ESPECIFICACOES where CODIGOESPEC = 2");
  // With code 2 free, the retried Brilho insert succeeds. The Cor edit still finds no row, so one
  // failure remains.
  EXPECT_EQ(Especificacoes.applyUpdates(-1), 1);
  EXPECT_THAT(storedRows(), ElementsAre("2|Brilho|<null>", "3|pH|Conforme padrão"));
}

TEST_F(EspecificacoesTest, RefreshKeepsThePositionNumber) {
  Especificacoes.open();
  locate("Odor");
  ASSERT_EQ(Especificacoes.recNo(), 2);
  otherUserExecutes("Insert into ESPECIFICACOES values (9, 'Aparência', 'Límpido')");
  // Aparência sorts first, so recNo 2, which was Odor, now points to Cor.
  Especificacoes.refresh();
  EXPECT_EQ(Especificacoes.recNo(), 2);
  EXPECT_EQ(Especificacoes.fieldByName("ENSAIO").asString(), "Cor");

  Especificacoes.last();
  otherUserExecutes("Delete from ESPECIFICACOES where CODIGOESPEC > 2");
  // Only Cor and Odor remain. The former recNo 4 is reduced to 2, the last row.
  Especificacoes.refresh();
  EXPECT_EQ(Especificacoes.recNo(), 2);  // the list got shorter: its last row
  EXPECT_EQ(Especificacoes.fieldByName("ENSAIO").asString(), "Odor");
}

TEST_F(EspecificacoesTest, PostOutsideEditOrInsertModeFails) {
  Especificacoes.open();
  try {
    Especificacoes.post();
    FAIL() << "no exception";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.message(), "Especificacoes: Dataset not in edit or insert mode");
  }
  // Setting a field also fails while the dataset is in browse state.
  EXPECT_THROW(Especificacoes.fieldByName("ENSAIO").setAsString("x"), EDatabaseError);
}

TEST_F(EspecificacoesTest, TextFieldsKeepTheirFirstCharactersAndStoreAccentsWhole) {
  struct Case {
    const char* name;
    QString ensaio;
    QString stored;
  } const cases[] = {
      {"100 accented characters", accented(100), accented(100)},
      {"130 characters", accented(70) + QString(60, 'a'), accented(70) + QString(30, 'a')},
      {"line breaks", "Cor\naparente", "Cor\naparente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handlers are installed again for each case with a text of 250 ç plus "além". Close and
    // open re-fetch the rows so the insert starts from fresh data.
    installHandlers(c.ensaio, accented(250) + "além");
    Especificacoes.close();
    Especificacoes.open();
    Especificacoes.insert();
    const QString where =
        " from ESPECIFICACOES where CODIGOESPEC = " + QString::number(maiorCodigo_ + 1);
    EXPECT_EQ(storedValue("select ENSAIO" + where), c.stored);
    // The extra "além" is cut off and the 250 accented characters are kept, even though they take
    // 500 bytes.
    EXPECT_EQ(storedValue("select ESPECIFICACAO" + where), accented(250));
  }
}

TEST_F(EspecificacoesTest, PersistentFieldsChooseOrderAndSize) {
  // Persistent fields set which columns exist and in what order, whatever the select's order. Size
  // 5 cuts "Coloração" to "Color".
  Especificacoes.setPersistentFields(
      {{"ENSAIO", FieldType::kString, 5, false}, {"CODIGOESPEC", FieldType::kInteger, 0, true}});
  Especificacoes.open();
  EXPECT_EQ(Especificacoes.fieldCount(), 2);
  EXPECT_EQ(Especificacoes.field(0).asString(), "Cor");
  EXPECT_EQ(Especificacoes.field(1).asInteger(), 1);
  Especificacoes.edit();
  Especificacoes.field(0).setAsString("Coloração");
  EXPECT_EQ(Especificacoes.field(0).asString(), "Color");
  Especificacoes.cancel();
  Especificacoes.close();

  // A persistent field missing from the select makes open throw, and the dataset stays inactive.
  Especificacoes.setPersistentFields({{"NAOEXISTE", FieldType::kString, 5, false}});
  try {
    Especificacoes.open();
    FAIL() << "no exception";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.message(), "Especificacoes: Field 'NAOEXISTE' not found");
  }
  EXPECT_FALSE(Especificacoes.active());
}

TEST_F(EspecificacoesTest, CancelDropsANewRowAndRestoresAnEditedOne) {
  Especificacoes.open();
  locate("Odor");
  Especificacoes.insert();
  EXPECT_EQ(Especificacoes.recordCount(), 4);
  // Cancelling an insert removes the new row and goes back to the row that was current before,
  // Odor.
  Especificacoes.cancel();
  EXPECT_EQ(Especificacoes.recordCount(), 3);
  EXPECT_EQ(Especificacoes.fieldByName("ENSAIO").asString(), "Odor");

  Especificacoes.edit();
  Especificacoes.fieldByName("ENSAIO").setAsString("Sabor");
  Especificacoes.cancel();
  EXPECT_EQ(Especificacoes.fieldByName("ENSAIO").asString(), "Odor");
  EXPECT_EQ(Especificacoes.changeCount(), 0);
}

TEST_F(EspecificacoesTest, CancelUpdatesDropsEveryPendingChange) {
  Especificacoes.open();
  locate("Cor");
  Especificacoes.edit();
  Especificacoes.fieldByName("ESPECIFICACAO").setAsString("Amarelada");
  // The pending edit of pH is not posted, so the three counted changes are the Cor edit, the
  // Brilho insert and the Odor delete.
  Especificacoes.insert();  // posts the edit first
  Especificacoes.fieldByName("CODIGOESPEC").setAsInteger(4);
  Especificacoes.fieldByName("ENSAIO").setAsString("Brilho");
  Especificacoes.post();
  locate("Odor");
  Especificacoes.deleteRecord();
  locate("pH");
  Especificacoes.edit();
  Especificacoes.fieldByName("ESPECIFICACAO").setAsString("Entre 1 e 2");
  ASSERT_EQ(Especificacoes.changeCount(), 3);

  // cancelUpdates also ends the open edit, reverts every change, and removes the inserted row.
  Especificacoes.cancelUpdates();
  EXPECT_EQ(Especificacoes.state(), DataSetState::kBrowse);
  EXPECT_EQ(Especificacoes.changeCount(), 0);
  QStringList rows;
  for (Especificacoes.first(); !Especificacoes.eof(); Especificacoes.next()) {
    rows << Especificacoes.fieldByName("ENSAIO").asString() + "|" +
                Especificacoes.fieldByName("ESPECIFICACAO").asString();
  }
  // The restored deleted row comes back at the end, not at its fetched place. Its NULL text reads
  // as empty.
  EXPECT_THAT(rows, ElementsAre("Cor|Incolor", "pH|Entre 6,0 e 7,0", "Odor|"));
  connection_->clearStatementLog();
  EXPECT_EQ(Especificacoes.applyUpdates(-1), 0);
  EXPECT_THAT(connection_->statementLog(), ElementsAre());
  // The refresh succeeds here because nothing is pending.
  Especificacoes.refresh();
}

// A table without key where one update matches two rows.
TEST(TDataSetProvider, UpdateMatchingSeveralRowsRollsEverythingBack) {
  // The table has no key, so a where clause built from all fetched values matches both rows (1,
  // 'igual').
  TestDatabase database(
      "CREATE TABLE DUPLAS (A INTEGER, B VARCHAR(10));"
      "INSERT INTO DUPLAS VALUES (1, 'igual'); INSERT INTO DUPLAS VALUES (1, 'igual');"
      "INSERT INTO DUPLAS VALUES (2, 'outro'); COMMIT;");
  ASSERT_TRUE(database.ok());
  auto connection = database.connect();
  TSQLDataSet fetch("SQLDS");
  fetch.setSQLConnection(connection.get());
  fetch.setCommandText("select A, B from DUPLAS order by A desc");
  TDataSetProvider provider("DSP");
  provider.setDataSet(&fetch);
  TClientDataSet cache("Duplas");
  cache.setProvider(&provider);
  cache.open();
  // The query orders by A descending, so row 0 is 'outro' and row 1 is one of the twins.
  for (int row : {0, 1}) {  // 'outro' first, then one of the twins
    cache.moveTo(row);
    cache.edit();
    cache.fieldByName("B").setAsString("novo");
    cache.post();
  }

  // One change fails, yet both stay pending. Even the 'outro' update, which alone matched one row,
  // is rolled back, so no row holds 'novo'.
  EXPECT_EQ(cache.applyUpdates(-1), 1);

  EXPECT_EQ(cache.changeCount(), 2);
  EXPECT_EQ(cache.updateErrorText(), "Update affected more than 1 record.");
  TSQLQuery check("Check");
  check.setSQLConnection(connection.get());
  check.setSQL("select count(*) from DUPLAS where B = 'novo'");
  check.open();
  EXPECT_EQ(check.field(0).asInteger(), 0);
}

// Unquoted names are upper-cased and quoted names are kept as written. A "from" inside a string
// literal is ignored, and a select without a from clause gives an empty name.
TEST(TDataSetProvider, TableNameComesFromTheFromClause) {
  struct Case {
    const char* sql;
    const char* table;
  } const cases[] = {
      {"select A from ESPECIFICACOES order by A", "ESPECIFICACOES"},
      {"select A from especificacoes where A = 'from x'", "ESPECIFICACOES"},
      {"SELECT a FROM \"Mixed Case\"", "Mixed Case"},
      {"select 1 as x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(TDataSetProvider::tableNameFromSql(c.sql), c.table);
  }
}

}  // namespace
}  // namespace dbx
