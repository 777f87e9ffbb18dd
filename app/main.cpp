// especificacoes: the table of test specifications of a quality-control laboratory.
#include "run_especificacoes.h"
#include "tapplication.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  return runEspecificacoes(application);
}
