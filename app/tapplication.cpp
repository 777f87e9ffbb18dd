/*
 * Implements the application object. The constructor records the title and the command line and
 * publishes the object in `Application`. `notify` catches whatever escapes event delivery and
 * passes it to `HandleException`. `HandleException` rethrows the current exception to sort it into
 * a std::exception or anything else, then passes a std::exception to `ShowException`, which shows
 * a modal message box. `ExecOwnDialog` runs a dialog and then emits `OwnDialogClosed`.
 */
#include "tapplication.h"

#include <cxxabi.h>

#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "application_title.h"

TApplication* Application = nullptr;

namespace {

// The readable name of the type of the exception being handled, for exceptions that carry no
// message of their own.
std::string currentExceptionTypeName() {
  // This is null when no exception is being handled, and the name then reads "unknown".
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr)
    return "unknown";
  int status = 0;
  // __cxa_demangle allocates the readable name with malloc, and the unique_ptr frees it with
  // std::free. When demangling fails (status not 0), the raw name from type_info is returned
  // instead.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : type->name();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The design names a bitmap font of another system; its closest metric match here.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  title_ = applicationTitle(applicationFilePath());
  setApplicationName(title_);
  commandLine_ = arguments();
  Application = this;
}

TApplication::~TApplication() {
  Application = nullptr;
}

[[gnu::noipa]] void TApplication::HandleException(QObject* /*Sender*/) {
  // Outside a catch block there is nothing to rethrow. Returning here keeps the bare `throw;`
  // below from calling std::terminate.
  if (!std::current_exception())
    return;
  try {
    throw;
  } catch (const std::exception& E) {
    ShowException(E);
  } catch (...) {
    // A thrown value of any other type is shown by its type name. For example, `throw 5;` shows
    // "Exception of type int".
    ShowException(std::runtime_error("Exception of type " + currentExceptionTypeName()));
  }
}

[[gnu::noipa]] void TApplication::ShowException(const std::exception& E) {
  QMessageBox box(QMessageBox::Critical, title_, QString::fromUtf8(E.what()), QMessageBox::Ok);
  box.exec();
}

QString TApplication::ParamStr(int index) const {
  return commandLine_.value(index);
}

int TApplication::ExecOwnDialog(QDialog& dialog) {
  const int result = dialog.exec();
  emit OwnDialogClosed();
  return result;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(receiver);
    return false;
  }
}
