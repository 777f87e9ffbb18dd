#include "run_especificacoes.h"

#include <memory>

#include "dbx/data_source.h"
#include "tapplication.h"
#include "tdm.h"
#include "tform1.h"

int runEspecificacoes(TApplication& application) {
  TForm1 form;
  std::unique_ptr<TDM> dataModule;
  try {
    dataModule = std::make_unique<TDM>();
  } catch (...) {
    application.HandleException(nullptr);
    return 1;
  }
  form.ConnectDataControls(*dataModule->DS_Espec);
  form.show();
  return application.exec();
}
