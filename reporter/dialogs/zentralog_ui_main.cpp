// The reporter's dialog helper program.
#include "reporter/dialogs/dialog_helper.h"

int main(int argc, char** argv) {
  return zentralog::runDialogHelper(argc, argv);
}
