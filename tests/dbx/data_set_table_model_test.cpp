// The table model and field links over the cached list.
#include "dbx/data_set_table_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "dbx/client_data_set.h"
#include "dbx/data_set_provider.h"
#include "dbx/data_source.h"
#include "dbx/field_data_link.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_data_set.h"
#include "tests/dbx/test_database.h"

namespace dbx {
namespace {

using testing::TestDatabase;

// The fixture chain runs from TSQLDataSet, which runs the query, through TDataSetProvider, which
// feeds it to the TClientDataSet cache, then TDataSource, to the model. The model shows only the
// named columns, in the order given.
class DataSetTableModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(database_.ok());
    connection_ = database_.connect();
    fetch_.setSQLConnection(connection_.get());
    fetch_.setCommandText(
        "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES order by ENSAIO");
    provider_.setDataSet(&fetch_);
    list_.setProvider(&provider_);
    source_.setDataSet(&list_);
    // CODIGOESPEC is fetched but not shown, so column 0 is ENSAIO and column 1 is ESPECIFICACAO.
    model_.setColumns({"ENSAIO", "ESPECIFICACAO"});
  }

  QString cell(int row, int column) const {
    return model_.data(model_.index(row, column)).toString();
  }

  TestDatabase database_{testing::programSchema() +
                         "INSERT INTO ESPECIFICACOES VALUES (1, 'Cor', 'Incolor');"
                         "INSERT INTO ESPECIFICACOES VALUES (2, 'Odor', 'Característico');"
                         "INSERT INTO ESPECIFICACOES VALUES (3, 'pH', 'Entre 6 e 7');"
                         "COMMIT;"};
  std::unique_ptr<TSQLConnection> connection_;
  TSQLDataSet fetch_{"SQLDS_Espec"};
  TDataSetProvider provider_{"DSP_Espec"};
  TClientDataSet list_{"Especificacoes"};
  TDataSource source_{"DS_Espec"};
  DataSetTableModel model_{&source_};
  // This member is declared last, so it is built after the model and destroyed before it. It
  // checks the model's consistency on every change and aborts the test on the first violation.
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(DataSetTableModelTest, ShowsTheRecordsOfTheOpenDataset) {
  // While the cache is closed the model has no rows, and it empties again when the cache closes.
  EXPECT_EQ(model_.rowCount(), 0);
  list_.open();
  ASSERT_EQ(model_.rowCount(), 3);
  ASSERT_EQ(model_.columnCount(), 2);
  model_.setColumnTitle(0, "Ensaio");
  EXPECT_EQ(model_.headerData(0, Qt::Horizontal).toString(), "Ensaio");
  // A column without a set title falls back to its field name.
  EXPECT_EQ(model_.headerData(1, Qt::Horizontal).toString(), "ESPECIFICACAO");
  EXPECT_EQ(cell(1, 0), "Odor");
  EXPECT_EQ(cell(1, 1), "Característico");
  // Cells are read-only; the other tests change values through the data set or a field link.
  EXPECT_FALSE(model_.flags(model_.index(0, 0)).testFlag(Qt::ItemIsEditable));
  list_.close();
  EXPECT_EQ(model_.rowCount(), 0);
}

TEST_F(DataSetTableModelTest, CurrentRowFollowsTheCursorBothWays) {
  list_.open();
  QSignalSpy moved(&model_, &DataSetTableModel::currentRowChanged);
  // currentRow is 0-based while recNo is 1-based, so row 1 is record 2. The spy sees two moves:
  // one to row 2 from last(), then one to row 1.
  list_.last();
  EXPECT_EQ(model_.currentRow(), 2);
  model_.setCurrentRow(1);
  EXPECT_EQ(list_.recNo(), 2);
  EXPECT_EQ(list_.fieldByName("ENSAIO").asString(), "Odor");
  ASSERT_EQ(moved.count(), 2);
  EXPECT_EQ(moved.at(1).at(0).toInt(), 1);
}

TEST_F(DataSetTableModelTest, FollowsInsertsEditsAndCancels) {
  list_.open();
  list_.moveTo(1);
  // insert() adds a blank row at the cursor's row 1, pushing the rest down to 4 rows. cancel()
  // removes it, and row 1 shows 'Odor' again.
  list_.insert();
  EXPECT_EQ(model_.rowCount(), 4);
  EXPECT_EQ(model_.currentRow(), 1);
  QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
  list_.fieldByName("ENSAIO").setAsString("Brilho");
  // One field change gives exactly one dataChanged, and the model shows the unposted value.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(cell(1, 0), "Brilho");
  list_.cancel();
  EXPECT_EQ(model_.rowCount(), 3);
  EXPECT_EQ(cell(1, 0), "Odor");
}

TEST_F(DataSetTableModelTest, FieldLinkEditsTheCurrentRow) {
  TFieldDataLink link(&source_, "ESPECIFICACAO");
  // Before the cache opens the link has empty text and cannot modify.
  EXPECT_EQ(link.text(), "");
  EXPECT_FALSE(link.canModify());
  QSignalSpy changed(&link, &TFieldDataLink::textChanged);
  list_.open();
  EXPECT_EQ(link.text(), "Incolor");
  EXPECT_EQ(link.maxLength(), 250);
  list_.next();
  EXPECT_EQ(link.text(), "Característico");

  // setText alone puts the cache into edit state, with no edit() call. The unposted value reaches
  // the model at once.
  link.setText("Suave");
  EXPECT_EQ(list_.state(), DataSetState::kEdit);
  EXPECT_EQ(cell(1, 1), "Suave");
  // The spy saw at least three changes: from open, from next, and from setText.
  EXPECT_GE(changed.count(), 3);
}

TEST_F(DataSetTableModelTest, FailedMoveIsReportedNotThrown) {
  list_.open();
  list_.insert();  // a new row without its required code cannot be posted
  // Moving off the inserted row first tries to post it. The post fails, and the model reports the
  // failure as moveFailed with "<data set name>: <message>" instead of letting an exception
  // escape.
  QSignalSpy failed(&model_, &DataSetTableModel::moveFailed);
  model_.setCurrentRow(2);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), "Especificacoes: Field 'CODIGOESPEC' must have a value");
}

}  // namespace
}  // namespace dbx
