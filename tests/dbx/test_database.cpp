// Test databases created with isql-fb.
#include "tests/dbx/test_database.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tests/dbx/isql_runner.h"

namespace dbx::testing {
namespace {

// Runs an isql-fb script; false, with a gtest failure, when it fails.
bool runReported(const QString& script, const QString& target) {
  // runIsql gives an empty string on success, else the failure text, which is reported once here.
  const QString failure = runIsql(script, target);
  if (!failure.isEmpty())
    ADD_FAILURE() << "isql-fb failed: " << failure.toStdString();
  return failure.isEmpty();
}

// The port of the tests' own server, written by scripts/firebird-test-server.sh into its folder.
QString serverPort() {
  // The path is the macro's directory joined with "/port". trimmed() drops the line break after
  // the port number.
  QFile port(QStringLiteral(DBX_TEST_SERVER_DIR "/port"));
  if (!port.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no port in " << DBX_TEST_SERVER_DIR << ": is the test server started?";
    return QString();
  }
  return QString::fromUtf8(port.readAll()).trimmed();
}

}  // namespace

QString programSchema() {
  // An empty schema is returned after a gtest failure if the file cannot be read.
  QFile schema(DBX_TEST_SCHEMA);
  if (!schema.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << DBX_TEST_SCHEMA;
    return QString();
  }
  return QString::fromUtf8(schema.readAll());
}

QStringList programParams(const QString& database) {
  // DriverName comes first. "Trim Char=False" is the exact entry the Trim Char test swaps for
  // "Trim Char=True".
  return {"DriverName=Interbase",
          "Database=" + database,
          "User_Name=sysdba",
          "Password=plumbfern",
          "RoleName=RoleName",
          "ServerCharSet=",
          "SQLDialect=3",
          "BlobSize=-1",
          "CommitRetain=False",
          "WaitOnLocks=True",
          "ErrorResourceFile=",
          "LocaleCode=0000",
          "Interbase TransIsolation=ReadCommited",
          "Trim Char=False"};
}

TestDatabase::TestDatabase(const QString& script, Access access)
    : access_(access), folder_(QDir::tempPath() + "/dbx-test-XXXXXX") {
  processLockFolder();
  if (!folder_.isValid()) {
    ADD_FAILURE() << "cannot create a temporary folder";
    return;
  }
  if (access_ == Access::kServer) {
    // The server runs as user firebird and creates the file itself.
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther);
  }
  // path_ is set before database() is called, since database() is built from it.
  path_ = folder_.path() + "/database.fdb";
  // ok_ is set only here, so any early return leaves it false. The empty target means isql-fb
  // starts unconnected, and the CREATE DATABASE in the script makes and opens the file. In server
  // mode database() routes the create through the server.
  ok_ = runReported("CREATE DATABASE '" + database() +
                        "' USER 'SYSDBA' PASSWORD 'plumbfern' PAGE_SIZE 8192 DEFAULT CHARACTER SET "
                        "UTF8;\n" +
                        script,
                    QString());
}

QString TestDatabase::database() const {
  return access_ == Access::kServer ? "127.0.0.1/" + serverPort() + ":" + path_ : path_;
}

QStringList TestDatabase::params() const {
  return programParams(database());
}

std::unique_ptr<TSQLConnection> TestDatabase::connect(const QString& name) const {
  auto connection = std::make_unique<TSQLConnection>(name);
  connection->setConnectionName("NRVDADOS");
  connection->setLoginPrompt(false);
  connection->setParams(params());
  // The connection is opened before it is handed back, so callers get it ready to use.
  connection->open();
  return connection;
}

bool TestDatabase::runScript(const QString& script) const {
  // Unlike the constructor, this connects isql-fb to the existing database.
  return runReported(script, database());
}

}  // namespace dbx::testing
