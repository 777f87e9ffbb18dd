// A Firebird database file of one test, in a private temporary folder.
#ifndef TESTS_DBX_TEST_DATABASE_H_
#define TESTS_DBX_TEST_DATABASE_H_

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "dbx/sql_connection.h"

namespace dbx::testing {

// The schema the program works on (db/schema.sql: ESPECIFICACOES, ENSAIOS, COMPONEN), without
// rows, ending with a COMMIT.
QString programSchema();

// Creates database.fdb with isql-fb and runs script in it. Embedded files are opened in this
// process; server files are created through the tests' own server on 127.0.0.1, on the port
// scripts/firebird-test-server.sh chose (the folder is opened to user firebird). Failures are
// reported with gtest's ADD_FAILURE; check ok().
class TestDatabase {
 public:
  enum class Access { kEmbedded, kServer };

  explicit TestDatabase(const QString& script, Access access = Access::kEmbedded);

  bool ok() const { return ok_; }
  QString path() const { return path_; }
  // The Database parameter: the path, or "127.0.0.1/<port>:" + path for the server.
  QString database() const;
  // The program's connection parameters with this database, DriverName first.
  QStringList params() const;
  // An open connection named name with params() and the login prompt off.
  std::unique_ptr<TSQLConnection> connect(const QString& name = "SQLConnection1") const;
  // Runs an isql-fb script on the database; false (with a gtest failure) when it fails.
  bool runScript(const QString& script) const;

 private:
  Access access_;
  QTemporaryDir folder_;
  QString path_;
  bool ok_ = false;
};

// The connection parameters of the program for database.
QStringList programParams(const QString& database);

}  // namespace dbx::testing

// Lets gtest and gmock print QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

#endif  // TESTS_DBX_TEST_DATABASE_H_
