// The program's window and data module over a test database, as start-up builds them.
#ifndef TESTS_APP_PROGRAM_FIXTURE_H_
#define TESTS_APP_PROGRAM_FIXTURE_H_

#include <QString>
#include <QStringList>
#include <memory>

#include "app_test_database.h"
#include "dialog_answerer.h"

class TDM;
class TForm1;

// Creates the database (schema + `seedSql`), the main window, then the data module on that
// database with the statement log on, and shows the window, which runs the first
// activation. `argument` is the command line's first argument (none when null). Message
// boxes are answered by dialogs() from the start, so an unexpected one never blocks a test.
class ProgramFixture {
 public:
  explicit ProgramFixture(const QString& seedSql, const QString& argument = QString());
  ~ProgramFixture();

  // False (with error()) when the database or the data module could not be created.
  bool ok() const { return ok_; }
  const QString& error() const { return error_; }

  TForm1& form() { return *form_; }
  TDM& dm() { return *dm_; }
  AppTestDatabase& database() { return database_; }
  DialogAnswerer& dialogs() { return dialogs_; }

  // Ends the program's attachment from the test's own connection, as a server that goes away
  // would: the program's next statement fails with the lost connection.
  void loseConnection();

  // Statements sent through the program's connection since the last clearStatements().
  QStringList statements() const;
  void clearStatements();

 private:
  DialogAnswerer dialogs_;
  AppTestDatabase database_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TDM> dm_;
  QString error_;
  bool ok_ = false;
};

#endif  // TESTS_APP_PROGRAM_FIXTURE_H_
