// A report's pages as a program with two threads and a fault would show them.
#ifndef TESTS_REPORTER_PAGES_SAMPLE_PAGES_H_
#define TESTS_REPORTER_PAGES_SAMPLE_PAGES_H_

#include "reporter/pages/report_pages_data.h"

namespace zltest {

// Every page present. Call-stack rows: H exception thread, 3 rows (the second without a
// line), S, H running thread, 2 rows, H its creator's stack copy (nested), 1 row.
zentralog::ReportPagesData samplePagesData();

}  // namespace zltest

#endif  // TESTS_REPORTER_PAGES_SAMPLE_PAGES_H_
