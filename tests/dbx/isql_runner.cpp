// isql-fb runs for test databases.
#include "tests/dbx/isql_runner.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace dbx::testing {

// The result is computed once per process. An existing FIREBIRD_LOCK is kept; otherwise a
// temporary folder is created and FIREBIRD_LOCK is set to it in this process's environment.
QString processLockFolder() {
  static const QString folder = [] {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
      return qEnvironmentVariable("FIREBIRD_LOCK");
    // This is static so the folder outlives the lambda and is removed only at process exit.
    static QTemporaryDir created(QDir::tempPath() + "/dbx-test-lock-XXXXXX");
    qputenv("FIREBIRD_LOCK", created.path().toLocal8Bit());
    return created.path();
  }();
  return folder;
}

QString runIsql(const QString& script, const QString& target) {
  QProcess isql;
  // The channels are merged so the returned output includes isql-fb's error messages.
  isql.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("FIREBIRD_LOCK", processLockFolder());
  isql.setProcessEnvironment(environment);
  QStringList arguments{"-q", "-b", "-ch", "UTF8", "-user", "SYSDBA", "-password", "plumbfern"};
  if (!target.isEmpty())
    arguments << target;
  isql.start("isql-fb", arguments);
  isql.write(script.toUtf8());
  isql.closeWriteChannel();
  // A run that hangs (a server that never answers, a lock held elsewhere) is stopped.
  constexpr int kDeadlineMilliseconds = 120000;
  if (!isql.waitForFinished(kDeadlineMilliseconds)) {
    isql.kill();
    // This waits again after the kill so the process is gone before its output is read.
    isql.waitForFinished();
    return QStringLiteral("isql-fb did not finish within %1 s: ")
               .arg(kDeadlineMilliseconds / 1000) +
           QString::fromUtf8(isql.readAll());
  }
  if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
    const QString output = QString::fromUtf8(isql.readAll());
    // A process that never started leaves no output, so errorString gives the reason instead.
    return output.isEmpty() ? QStringLiteral("isql-fb failed: ") + isql.errorString() : output;
  }
  return QString();
}

}  // namespace dbx::testing
