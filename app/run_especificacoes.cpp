#include "run_especificacoes.h"

#include <memory>

#include "dbx/data_source.h"
#include "dbx/sql_connection.h"
#include "tapplication.h"
#include "tdm.h"
#include "termination_signals.h"
#include "tform1.h"

int runEspecificacoes(TApplication& application) {
  TForm1 form;
  TerminationSignals terminationSignals;
  terminationSignals.install();
  QObject::connect(&terminationSignals, &TerminationSignals::received, &form,
                   [&form] { form.EndAsSair(); });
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
