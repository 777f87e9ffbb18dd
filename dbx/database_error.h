// Exceptions raised by the data access layer.
#ifndef DBX_DATABASE_ERROR_H_
#define DBX_DATABASE_ERROR_H_

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

namespace dbx {

// Base of every error the data access layer raises; message() is the text shown to the user
// (for dataset errors prefixed with the component name, e.g.
// "Especificacoes: Dataset not in edit or insert mode").
class EDatabaseError : public std::exception {
 public:
  explicit EDatabaseError(QString message);

  const QString& message() const { return message_; }
  // The message as UTF-8; valid as long as the exception object.
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// An error reported by the database or its client library: the server rejected a statement,
// the connection failed or was lost. message() is Firebird's own text, lines joined by '\n'.
class ESQLDatabaseError : public EDatabaseError {
 public:
  ESQLDatabaseError(QString message, int sqlCode, std::intptr_t gdsCode);

  int sqlCode() const { return sqlCode_; }
  std::intptr_t gdsCode() const { return gdsCode_; }

 private:
  int sqlCode_;
  std::intptr_t gdsCode_;
};

// The driver library or the database client library could not be loaded or is unusable.
class EDriverLoadError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

}  // namespace dbx

#endif  // DBX_DATABASE_ERROR_H_
