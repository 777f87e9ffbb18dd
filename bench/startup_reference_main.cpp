// especificacoes built without the reporter: the reference of the start-up benchmark. It
// starts the same application object on the same window and data module as the program.
#include "run_especificacoes.h"
#include "tapplication.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  return runEspecificacoes(application);
}
