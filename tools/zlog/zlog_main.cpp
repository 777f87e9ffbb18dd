/*
 * Entry point of zlog: hands the command line to runZlog and returns its status.
 */
#include "zlog_commands.h"

int main(int argc, char** argv) {
  return zlog::runZlog(argc, argv);
}
