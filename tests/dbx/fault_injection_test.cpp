// Failures injected into the Nth driver call while the cache opens and applies its changes:
// nothing is lost, nothing is reported as written that was not, and the next try works.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dbx/client_data_set.h"
#include "dbx/data_set_provider.h"
#include "dbx/database_error.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_data_set.h"
#include "dbx/sql_query.h"
#include "tests/dbx/test_database.h"

namespace dbx {
namespace {

using testing::TestDatabase;

using InjectFunction = void (*)(const char* function, int nth, int persistent);

// Each test opens the fault driver to get dbxFaultInject. dlopen of an already loaded path gives
// the same library, so faults armed here apply to the calls of connections that load
// DBX_FAULT_DRIVER_PATH.
class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    void* library = dlopen(DBX_FAULT_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    inject_ = reinterpret_cast<InjectFunction>(dlsym(library, "dbxFaultInject"));
    ASSERT_NE(inject_, nullptr);
  }
  // Disarming here keeps a fault armed by a test that stopped early from reaching the next test.
  void TearDown() override {
    if (inject_ != nullptr)
      inject_("", 0, 0);
  }

  // A fresh database with rows 1..3, the chain over it loaded by the fault driver, open.
  void openChain() {
    // Each call builds a fresh database, so a loop case never sees the writes of an earlier case.
    database_ = std::make_unique<TestDatabase>(
        testing::programSchema() +
        "INSERT INTO ESPECIFICACOES VALUES (1, 'Cor', 'Incolor');"
        "INSERT INTO ESPECIFICACOES VALUES (2, 'Odor', 'Característico');"
        "INSERT INTO ESPECIFICACOES VALUES (3, 'pH', 'Entre 6 e 7'); COMMIT;");
    ASSERT_TRUE(database_->ok());
    connection_ = std::make_unique<TSQLConnection>("SQLConnection1");
    connection_->setLoginPrompt(false);
    connection_->setLibraryName(DBX_FAULT_DRIVER_PATH);
    connection_->setParams(database_->params());
    fetch_ = std::make_unique<TSQLDataSet>("SQLDS_Espec");
    fetch_->setSQLConnection(connection_.get());
    fetch_->setCommandText("select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES");
    provider_.setDataSet(fetch_.get());
    // list_ is reused across loop cases, so it is closed before it gets its provider and reopens
    // on the new database.
    list_.close();
    list_.setProvider(&provider_);
    list_.open();
  }

  // Two pending changes: a new row 9 and row 1's text changed.
  void makeTwoChanges() {
    list_.first();
    list_.insert();
    list_.fieldByName("CODIGOESPEC").setAsInteger(9);
    list_.fieldByName("ENSAIO").setAsString("Brilho");
    list_.post();
    list_.moveTo(1);
    list_.edit();
    list_.fieldByName("ESPECIFICACAO").setAsString("Cristalino");
    list_.post();
  }

  // Which of the two changes the database holds: "insert", "update".
  QStringList writtenChanges() {
    // A separate attachment, so it counts only committed rows.
    auto reader = database_->connect("Reader");
    TSQLQuery query("Check");
    query.setSQLConnection(reader.get());
    QStringList written;
    query.setSQL("select count(*) from ESPECIFICACOES where CODIGOESPEC = 9");
    query.open();
    if (query.field(0).asInteger() == 1)
      written << "insert";
    query.setSQL("select count(*) from ESPECIFICACOES where ESPECIFICACAO = 'Cristalino'");
    query.open();
    if (query.field(0).asInteger() == 1)
      written << "update";
    return written;
  }

  InjectFunction inject_ = nullptr;
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<TSQLConnection> connection_;
  std::unique_ptr<TSQLDataSet> fetch_;
  TDataSetProvider provider_{"DSP_Espec"};
  TClientDataSet list_{"Especificacoes"};
};

// Applying the changes executes the insert first, then the update. Failing execute 1 once loses
// the insert; failing execute 2 once loses the update. Failing persistently from 1 loses both.
// With nth 3 there is no third execute, so nothing fails.
TEST_F(FaultInjectionTest, FailedStatementsOfAnApplyStayPending) {
  struct Case {
    int nth;
    bool persistent;
    QStringList written;
  } const cases[] = {
      {1, false, {"update"}}, {2, false, {"insert"}}, {3, false, {"insert", "update"}},
      {1, true, {}},          {2, true, {"insert"}},  {3, true, {"insert", "update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.persistent ? "from execute " : "execute ") + std::to_string(c.nth));
    ASSERT_NO_FATAL_FAILURE(openChain());
    makeTwoChanges();
    inject_("execute", c.nth, c.persistent);
    const int failures = list_.applyUpdates(-1);
    inject_("", 0, 0);

    // The result counts the changes not written, for example 2 - 1 = 1 for a single failure.
    EXPECT_EQ(failures, 2 - c.written.size());
    // Each failed change stays in the cache's change log, ready to be applied again.
    EXPECT_EQ(list_.changeCount(), failures);
    EXPECT_EQ(writtenChanges(), c.written);
    EXPECT_EQ(list_.applyUpdates(-1), 0);  // the next apply writes what is left
    EXPECT_EQ(writtenChanges(), QStringList({"insert", "update"}));
  }
}

// The injected commit failure rolls back the transaction, so the insert and update it had already
// run are undone. applyUpdates raises and keeps both changes pending.
TEST_F(FaultInjectionTest, FailedCommitRaisesAndKeepsEveryChange) {
  ASSERT_NO_FATAL_FAILURE(openChain());
  makeTwoChanges();
  inject_("commit", 1, 0);
  try {
    list_.applyUpdates(-1);
    FAIL() << "no exception";
  } catch (const ESQLDatabaseError& error) {
    EXPECT_EQ(error.message(), "injected failure");
  }
  EXPECT_EQ(list_.changeCount(), 2);
  EXPECT_TRUE(writtenChanges().isEmpty());
  EXPECT_EQ(list_.applyUpdates(-1), 0);
  EXPECT_EQ(writtenChanges(), QStringList({"insert", "update"}));
}

// Opening fetches three rows and then a fourth call that reports the end. Failing any of fetches 1
// to 4 aborts the open; fetch 5 never happens. Either way the underlying query is left closed.
TEST_F(FaultInjectionTest, FailedFetchLeavesTheListClosedAndTheNextOpenWorks) {
  for (int nth = 1; nth <= 5; ++nth) {
    SCOPED_TRACE("fetch " + std::to_string(nth));
    ASSERT_NO_FATAL_FAILURE(openChain());
    list_.close();
    inject_("fetch", nth, 0);
    bool failed = false;
    try {
      list_.open();
    } catch (const ESQLDatabaseError& error) {
      failed = true;
      EXPECT_EQ(error.message(), "injected failure");
    }
    inject_("", 0, 0);
    EXPECT_EQ(failed, nth <= 4);  // three rows and the end of the result
    EXPECT_EQ(list_.active(), !failed);
    EXPECT_FALSE(fetch_->active());
    list_.close();
    list_.open();
    EXPECT_EQ(list_.recordCount(), 3);
  }
}

}  // namespace
}  // namespace dbx
