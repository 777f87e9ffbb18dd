/*
 * Brings up the program as start-up does, over a test database. First the database is created,
 * then the environment variable points at its file, then the command line is set, and only then
 * are the window and data module built. ok_ becomes true only when every step succeeds. On an
 * early return dm_ may be null, so dm() and statements() must not be used.
 */
#include "program_fixture.h"

#include <exception>

#include "dbx/data_source.h"
#include "dbx/database_location.h"
#include "dbx/sql_connection.h"
#include "tapplication.h"
#include "tdm.h"
#include "tform1.h"

ProgramFixture::ProgramFixture(const QString& seedSql, const QString& argument)
    : database_(seedSql) {
  if (!database_.ok()) {
    error_ = database_.error();
    return;
  }
  // Set before TDM is constructed, so the data module created below works against this test's
  // file.
  qputenv(dbx::kDatabaseEnvironmentVariable, database_.path().toLocal8Bit());
  QStringList commandLine{QStringLiteral("especificacoes")};
  if (!argument.isNull())
    commandLine.append(argument);
  Application->SetCommandLine(commandLine);
  form_ = std::make_unique<TForm1>();
  try {
    // If construction throws, its message becomes error_ and dm_ stays null. The window already
    // exists but is never shown or connected.
    dm_ = std::make_unique<TDM>();
  } catch (const std::exception& e) {
    error_ = QString::fromUtf8(e.what());
    return;
  }
  // Turned on before the window is shown, so the first activation's statements are logged too.
  dm_->SQLConnection1->setStatementLogEnabled(true);
  form_->ConnectDataControls(*dm_->DS_Espec);
  form_->show();
  ok_ = true;
}

ProgramFixture::~ProgramFixture() {
  // Released in reverse order of creation: the data module first, then the window.
  dm_.reset();
  form_.reset();
}

void ProgramFixture::loseConnection() {
  // Removing every other attachment from the monitoring table disconnects the program's
  // connection. The test's own connection, made through the lazily opened connection(), survives.
  database_.execute(
      QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
}

QStringList ProgramFixture::statements() const {
  return dm_->SQLConnection1->statementLog();
}

void ProgramFixture::clearStatements() {
  dm_->SQLConnection1->clearStatementLog();
}
