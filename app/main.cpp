// especificacoes: the table of test specifications of a quality-control laboratory.
#include "dbx/driver/dbx_driver.h"
#include "reporter/capture/result_code_sections.h"
#include "run_especificacoes.h"
#include "tapplication.h"

int main(int argc, char** argv) {
  // The driver library's C functions turn exceptions into result codes: the reporter
  // reports what they swallow.
  zentralog::registerResultCodeSection(DBX_DRIVER_BOUNDARY_SECTION);
  TApplication application(argc, argv);
  return runEspecificacoes(application);
}
