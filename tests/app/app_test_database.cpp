/*
 * Builds a throwaway Firebird database for one test by sending a single isql script to the runner:
 * create the file, apply the schema file, run the seed, commit. Queries then go through one
 * connection that connection() opens on first use against path_. Both rows() and execute() depend
 * on that connection, so callers should check ok() before using either. The temporary folder holds
 * the file, so the database is removed when the object is destroyed.
 */
#include "app_test_database.h"

#include <QDir>
#include <QFile>

#include "dbx/sql_connection.h"
#include "dbx/sql_query.h"
#include "tests/dbx/isql_runner.h"

// QTemporaryDir replaces the XXXXXX suffix with a unique name, so tests running side by side never
// share a database file.
AppTestDatabase::AppTestDatabase(const QString& seedSql)
    : folder_(QDir::tempPath() + QStringLiteral("/app-test-XXXXXX")) {
  if (!folder_.isValid()) {
    error_ = QStringLiteral("cannot create a temporary folder");
    return;
  }
  path_ = folder_.filePath(QStringLiteral("database.fdb"));
  QFile schema(QStringLiteral(APP_TEST_SCHEMA));
  if (!schema.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("cannot read ") + schema.fileName();
    return;
  }
  // Everything runs as one script, so the seed SQL runs after the schema in the same isql session.
  // The final COMMIT makes the rows visible to the connections opened later. An empty returned
  // string means success.
  error_ = dbx::testing::runIsql(QStringLiteral("CREATE DATABASE '") + path_ +
                                 QStringLiteral("' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n") +
                                 QString::fromUtf8(schema.readAll()) + QStringLiteral("\n") +
                                 seedSql + QStringLiteral("\nCOMMIT;\n"));
  ok_ = error_.isEmpty();
}

AppTestDatabase::~AppTestDatabase() = default;

dbx::TSQLConnection& AppTestDatabase::connection() {
  // The connection is created only on the first call and reused afterwards, so a test that never
  // reads the database opens no second attachment.
  if (!connection_) {
    connection_ = std::make_unique<dbx::TSQLConnection>(QStringLiteral("TestConnection"));
    connection_->setDriverName(QStringLiteral("Interbase"));
    connection_->setLoginPrompt(false);
    connection_->setParams({QStringLiteral("DriverName=Interbase"),
                            QStringLiteral("Database=") + path_, QStringLiteral("User_Name=sysdba"),
                            QStringLiteral("Password=plumbfern"), QStringLiteral("SQLDialect=3")});
    connection_->open();
  }
  return *connection_;
}

QList<QStringList> AppTestDatabase::rows(const QString& sql) {
  dbx::TSQLQuery query(QStringLiteral("TestQuery"));
  query.setSQLConnection(&connection());
  query.setSQL(sql);
  query.open();
  QList<QStringList> result;
  // Each row becomes a list of strings in field order. For example, "select count(*) from
  // ESPECIFICACOES" on an empty table gives {{"0"}}.
  for (; !query.eof(); query.next()) {
    QStringList row;
    for (int i = 0; i < query.fieldCount(); ++i)
      row.append(query.field(i).asString());
    result.append(row);
  }
  query.close();
  return result;
}

void AppTestDatabase::execute(const QString& sql) {
  // Runs on the same lazily opened connection as rows(), so a statement run here is visible to
  // later rows() calls.
  connection().executeDirect(sql);
}
