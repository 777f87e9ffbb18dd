#include "run_especificacoes.h"

#include <QTimer>
#include <chrono>
#include <memory>

#include "dbx/data_source.h"
#include "dbx/sql_connection.h"
#include "reporter/pipeline/exception_manager.h"
#include "tapplication.h"
#include "tdm.h"
#include "termination_signals.h"
#include "tform1.h"

namespace {

// Ends the program as "Sair" does once no exception is being handled. A handling in progress
// has its dialog closed as by its close button and is let finish first: while this thread
// waits inside it, closing the window would be refused.
void endAsSairAfterHandling(TForm1& form) {
  if (!zentralog::closeHandlingDialogs()) {
    form.EndAsSair();
    return;
  }
  QTimer::singleShot(std::chrono::milliseconds(50), &form,
                     [&form] { endAsSairAfterHandling(form); });
}

}  // namespace

int runEspecificacoes(TApplication& application) {
  TForm1 form;
  TerminationSignals terminationSignals;
  terminationSignals.install();
  QObject::connect(&terminationSignals, &TerminationSignals::received, &form,
                   [&form] { endAsSairAfterHandling(form); });
  std::unique_ptr<TDM> dataModule;
  try {
    dataModule = std::make_unique<TDM>();
  } catch (...) {
    application.HandleException(nullptr);
    return 1;
  }
  // The database client takes the termination signals when it attaches, and attaches again
  // after a lost connection: the program takes them back each time.
  terminationSignals.install();
  QObject::connect(dataModule->SQLConnection1, &dbx::TSQLConnection::connectedChanged,
                   &terminationSignals, [&terminationSignals](bool connected) {
                     if (connected)
                       terminationSignals.install();
                   });
  form.ConnectDataControls(*dataModule->DS_Espec);
  form.show();
  return application.exec();
}
