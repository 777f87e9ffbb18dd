// The application object of especificacoes: the message loop, the central exception handler
// and the message display that shows an exception to the user.
#ifndef APP_TAPPLICATION_H_
#define APP_TAPPLICATION_H_

#include <QApplication>
#include <QString>
#include <QStringList>
#include <exception>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

// One instance per process, held in `Application` while it lives.
//
// `HandleException` and `ShowException` are the one route of an exception that no flow
// catches. They are ordinary out-of-line member functions that are never inlined or cloned,
// so each keeps its own exported symbol and can be redirected from outside at run time.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  // Installs the font substitutions the window's design relies on and derives the title from
  // the program file's name.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The central exception handler. Call it only inside a catch block: it reads the exception
  // being handled and hands it to `ShowException`; an exception that is not a std::exception
  // is shown by its type name. `Sender` is the object whose event or slot raised it (may be
  // null). Returns normally: the program goes on.
  void HandleException(QObject* Sender);

  // The message display: a modal message box, captioned with the title, showing `E.what()`.
  void ShowException(const std::exception& E);

  // The application's title: the caption of the program's plain message boxes.
  const QString& Title() const { return title_; }

  // Argument `index` of the command line (0: the program), "" when there is none. The
  // command line is the one the program was started with unless replaced by SetCommandLine.
  QString ParamStr(int index) const;
  // Replaces the command line that ParamStr reads (for hosts that start the window
  // themselves, and tests).
  void SetCommandLine(const QStringList& arguments) { commandLine_ = arguments; }

  // Runs one of the program's own modal dialogs (message boxes, confirmations) and returns its
  // result; once it has closed, `OwnDialogClosed` is emitted so the main window can react to
  // getting the focus back.
  int ExecOwnDialog(QDialog& dialog);

  // Delivers the event; an exception that still escapes a handler goes to `HandleException`
  // instead of ending the process.
  bool notify(QObject* receiver, QEvent* event) override;

 signals:
  void OwnDialogClosed();

 private:
  QString title_;
  QStringList commandLine_;
};

// The application object while it exists, else null.
extern TApplication* Application;

#endif  // APP_TAPPLICATION_H_
