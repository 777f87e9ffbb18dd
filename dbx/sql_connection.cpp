// The database connection.
#include "dbx/sql_connection.h"

#include "dbx/database_error.h"
#include "dbx/driver_library.h"
#include "dbx/driver_session.h"

namespace dbx {
namespace {

const QString kDriverNamePrefix = QStringLiteral("DriverName=");

// Replaces the value of parameter `name` in lines (keeping its position).
void replaceParameter(QStringList* lines, const QString& name, const QString& value) {
  for (QString& line : *lines) {
    // Names match case-insensitively and each matching line is rewritten with name as spelled
    // here; a parameter absent from lines is not added.
    if (line.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
      line = name + QLatin1Char('=') + value;
    }
  }
}

QString parameterValue(const QStringList& lines, const QString& name) {
  QString value;
  for (const QString& line : lines) {
    // The last matching line wins, and section(..., 1) keeps everything after the first '=':
    // "Password=a=b" gives "a=b". Empty when the parameter is absent.
    if (line.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
      value = line.section(QLatin1Char('='), 1);
    }
  }
  return value;
}

}  // namespace

TSQLConnection::TSQLConnection(const QString& name, QObject* parent)
    : QObject(parent),
      driverName_(QStringLiteral("Interbase")),
      libraryName_(QStringLiteral("libdbxfb.so")),
      getDriverFunc_(QStringLiteral(DBX_FIREBIRD_ENTRY_POINT)),
      vendorLib_(QStringLiteral("libfbclient.so.2")) {
  setObjectName(name);
}

TSQLConnection::~TSQLConnection() {
  // Emitted in the body so datasets release their result sets while session_ still exists; members
  // are destroyed only after this body.
  if (session_ != nullptr)
    emit aboutToDisconnect();
}

bool TSQLConnection::connected() const {
  return session_ != nullptr;
}

void TSQLConnection::setConnected(bool connected) {
  if (connected == this->connected())
    return;
  if (connected) {
    connectNow();
  } else {
    emit aboutToDisconnect();
    // The signal comes first because the datasets' cursors live in the session and must close
    // before it is destroyed.
    session_.reset();
  }
  // Not reached when connectNow() throws, so a failed open emits nothing and session_ stays null.
  emit connectedChanged(connected);
}

void TSQLConnection::connectNow() {
  QStringList lines = params_;
  // Only the first line is checked: with the default driver name, ["User_Name=sysdba"] becomes
  // ["DriverName=Interbase", "User_Name=sysdba"].
  if (lines.isEmpty() || !lines.first().startsWith(kDriverNamePrefix, Qt::CaseInsensitive)) {
    lines.prepend(kDriverNamePrefix + driverName_);
  }
  // With the prompt on but no handler set, the stored credentials are sent unchanged.
  if (loginPrompt_ && loginHandler_) {
    QString user = parameterValue(lines, QStringLiteral("User_Name"));
    QString password = parameterValue(lines, QStringLiteral("Password"));
    if (!loginHandler_(user, password))
      throw EDatabaseError(QStringLiteral("Login cancelled"));
    replaceParameter(&lines, QStringLiteral("User_Name"), user);
    replaceParameter(&lines, QStringLiteral("Password"), password);
  }
  // Stored before the driver is loaded, so it also shows the text of an attempt that then fails.
  driverParameterText_ = lines.join(QLatin1Char('\n'));
  const DbxDriverApi& api = internal::loadDriver(libraryName_, getDriverFunc_);
  // The session is owned by this connection, so the captured this outlives every call of the
  // logging callback.
  session_ = std::make_unique<internal::DriverSession>(
      api, vendorLib_.toLocal8Bit(), driverParameterText_.toUtf8(),
      [this](const QString& sql) { noteStatement(sql); });
}

internal::DriverSession& TSQLConnection::session() {
  // A statement lost the attachment: the action that comes after it starts on a new one,
  // made once with the same parameters. A failing reconnect leaves the connection closed,
  // so the next action tries again.
  if (session_ != nullptr && session_->broken())
    setConnected(false);
  setConnected(true);
  return *session_;
}

void TSQLConnection::noteStatement(const QString& sql) {
  if (statementLogEnabled_)
    statementLog_.append(sql);
}

void TSQLConnection::executeDirect(const QString& sql) {
  session().executeImmediate(sql);
}

void TSQLConnection::startTransaction() {
  session().startExplicit();
}

void TSQLConnection::commit() {
  session().endExplicit(/*commit=*/true);
}

void TSQLConnection::rollback() {
  session().endExplicit(/*commit=*/false);
}

bool TSQLConnection::inTransaction() const {
  // Unlike session(), never connects; a closed connection simply reports no transaction.
  return session_ != nullptr && session_->explicitTransaction() != nullptr;
}

QChar TSQLConnection::quoteChar() const {
  if (session_ == nullptr) {
    throw EDatabaseError(name() + QStringLiteral(": Connection is not open"));
  }
  return session_->quoteChar();
}

}  // namespace dbx
