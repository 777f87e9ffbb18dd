// The statements the program sends, as the tests expect them byte for byte.
#ifndef TESTS_APP_EXPECTED_STATEMENTS_H_
#define TESTS_APP_EXPECTED_STATEMENTS_H_

#include <QString>

namespace expected {

QString fullList();
// `test` as it appears between the quotes (single quotes already doubled).
QString filteredList(const QString& test);
QString productLookup(const QString& code);
QString highestCode();
QString testNames();
QString usageCheck(const QString& code);
QString deleteLinks(const QString& code);
QString deleteSpecification(const QString& code);
QString duplicateCheck(const QString& product, const QString& code);
QString insertLink(const QString& product, const QString& code);

}  // namespace expected

#endif  // TESTS_APP_EXPECTED_STATEMENTS_H_
