// main() of the program's Qt Test executables: the tests run inside the program's own
// application object, with a private Firebird lock folder.
#ifndef TESTS_APP_APP_TEST_MAIN_H_
#define TESTS_APP_APP_TEST_MAIN_H_

#include <QTest>

#include "tapplication.h"
#include "tests/dbx/isql_runner.h"

#define APP_TEST_MAIN(TestClass)            \
  int main(int argc, char** argv) {         \
    dbx::testing::processLockFolder();      \
    TApplication application(argc, argv);   \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }

#endif  // TESTS_APP_APP_TEST_MAIN_H_
