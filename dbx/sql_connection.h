// A connection to a database through a run-time loaded driver library.
#ifndef DBX_SQL_CONNECTION_H_
#define DBX_SQL_CONNECTION_H_

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace dbx {

namespace internal {
class DriverSession;
}

// The database connection (`SQLConnection1`). It loads the driver library with dlopen, gets the
// driver's function table from the entry point, and hands it the parameters as "name=value"
// lines, DriverName first. Statements run in the connection's explicit transaction when one is
// active, otherwise each in a transaction of its own that ends with the statement (or, for a
// result set, when the dataset closes). Database failures are raised as ESQLDatabaseError,
// loading failures as EDriverLoadError. A statement that fails because the attachment is lost
// (network error, shutdown, no active connection) raises its error as usual and marks the
// connection broken; the next statement sent closes it and connects again with the same
// parameters (datasets see aboutToDisconnect and connectedChanged as for any close and
// open). The Firebird driver points an unset FIREBIRD_LOCK at a private folder of the user
// before it loads the client library. Main thread only.
class TSQLConnection : public QObject {
  Q_OBJECT

 public:
  // Called when the login prompt is on, before connecting; may change user and password.
  // Returning false cancels the connect (raising EDatabaseError "Login cancelled").
  using LoginHandler = std::function<bool(QString& userName, QString& password)>;

  explicit TSQLConnection(const QString& name, QObject* parent = nullptr);
  ~TSQLConnection() override;

  // Component name, used as prefix of its error texts.
  QString name() const { return objectName(); }

  // Name under which the connection's settings are known ("NRVDADOS").
  void setConnectionName(const QString& connectionName) { connectionName_ = connectionName; }
  QString connectionName() const { return connectionName_; }
  // Driver name ("Interbase"); sent as the first parameter line "DriverName=<name>".
  void setDriverName(const QString& driverName) { driverName_ = driverName; }
  QString driverName() const { return driverName_; }
  // Driver library file ("libdbxfb.so", the default). A bare name is looked for next to the
  // executable, then by the dynamic loader.
  void setLibraryName(const QString& libraryName) { libraryName_ = libraryName; }
  QString libraryName() const { return libraryName_; }
  // Entry point of the driver library ("getSQLDriverINTERBASE", the default).
  void setGetDriverFunc(const QString& function) { getDriverFunc_ = function; }
  QString getDriverFunc() const { return getDriverFunc_; }
  // Database client library the driver loads ("libfbclient.so.2", the default).
  void setVendorLib(const QString& vendorLib) { vendorLib_ = vendorLib; }
  QString vendorLib() const { return vendorLib_; }
  // Login prompt; off means the stored User_Name and Password are used as they are.
  void setLoginPrompt(bool loginPrompt) { loginPrompt_ = loginPrompt; }
  bool loginPrompt() const { return loginPrompt_; }
  void setLoginHandler(LoginHandler handler) { loginHandler_ = std::move(handler); }

  // Connection parameters, one "name=value" per entry, e.g. "User_Name=sysdba". A DriverName
  // line is added in front when the list does not start with one. Changes take effect at the
  // next connect.
  QStringList& params() { return params_; }
  const QStringList& params() const { return params_; }
  void setParams(const QStringList& params) { params_ = params; }
  // The text handed to the driver at the last connect attempt.
  QString driverParameterText() const { return driverParameterText_; }

  // Opens (true) or closes (false) the connection; opening an open connection does nothing.
  void setConnected(bool connected);
  bool connected() const;
  void open() { setConnected(true); }
  void close() { setConnected(false); }

  // Runs one statement text with no parameters and no result. Raises ESQLDatabaseError when
  // the database rejects it; on return the statement is committed unless an explicit
  // transaction is active.
  void executeDirect(const QString& sql);

  // Explicit transaction: statements of every dataset of this connection run in it until
  // commit or rollback. Raise EDatabaseError when none (or, for start, one) is active.
  void startTransaction();
  void commit();
  void rollback();
  bool inTransaction() const;

  // Quote character the driver uses for identifiers ('"'); raises when not connected.
  QChar quoteChar() const;

  // Statement log: when enabled, the text of every statement sent (queries, direct
  // statements, generated statements) is appended in order, byte for byte. Off by default.
  void setStatementLogEnabled(bool enabled) { statementLogEnabled_ = enabled; }
  bool statementLogEnabled() const { return statementLogEnabled_; }
  const QStringList& statementLog() const { return statementLog_; }
  void clearStatementLog() { statementLog_.clear(); }

  // For the datasets and the provider of this layer: the open driver session (connecting
  // first when needed, and again when the last one was broken). Not for application code.
  internal::DriverSession& session();
  // Records sql in the statement log when the log is enabled.
  void noteStatement(const QString& sql);

 signals:
  // Emitted after the connection opened or closed.
  void connectedChanged(bool connected);
  // Emitted before the connection closes (also when it is destroyed); the datasets of the
  // connection close their result sets.
  void aboutToDisconnect();

 private:
  void connectNow();

  QString connectionName_;
  QString driverName_;
  QString libraryName_;
  QString getDriverFunc_;
  QString vendorLib_;
  bool loginPrompt_ = true;
  LoginHandler loginHandler_;
  QStringList params_;
  QString driverParameterText_;
  bool statementLogEnabled_ = false;
  QStringList statementLog_;
  std::unique_ptr<internal::DriverSession> session_;
};

}  // namespace dbx

#endif  // DBX_SQL_CONNECTION_H_
