// A database file with the program's schema, created for one test.
#ifndef TESTS_APP_APP_TEST_DATABASE_H_
#define TESTS_APP_APP_TEST_DATABASE_H_

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace dbx {
class TSQLConnection;
}

// Creates database.fdb in a private temporary folder with isql-fb (embedded engine): the
// schema of db/schema.sql, then `seedSql`. The folder goes away with the object.
class AppTestDatabase {
 public:
  explicit AppTestDatabase(const QString& seedSql = QString());
  ~AppTestDatabase();

  // False when the file could not be created; error() says why.
  bool ok() const { return ok_; }
  const QString& error() const { return error_; }
  const QString& path() const { return path_; }

  // Rows of `sql`, each value as text (NULL as ""), read through a connection of its own.
  QList<QStringList> rows(const QString& sql);
  // Runs `sql` through that connection.
  void execute(const QString& sql);

 private:
  dbx::TSQLConnection& connection();

  QTemporaryDir folder_;
  QString path_;
  QString error_;
  bool ok_ = false;
  std::unique_ptr<dbx::TSQLConnection> connection_;
};

#endif  // TESTS_APP_APP_TEST_DATABASE_H_
