// Rows the flow tests start from.
#ifndef TESTS_APP_SPECIFICATION_ROWS_H_
#define TESTS_APP_SPECIFICATION_ROWS_H_

#include <QString>

// Four specifications, in list order: 4 Densidade, 1 pH "Entre 6 e 7", 3 Viscosidade
// "Entre 80 e 90 KU", 2 Viscosidade "Entre 90 e 100 KU" (letter case matters only between
// otherwise equal names).
inline QString specificationRows() {
  return QStringLiteral(
      "INSERT INTO ESPECIFICACOES VALUES (1, 'pH', 'Entre 6 e 7');\n"
      "INSERT INTO ESPECIFICACOES VALUES (2, 'Viscosidade', 'Entre 90 e 100 KU');\n"
      "INSERT INTO ESPECIFICACOES VALUES (3, 'Viscosidade', 'Entre 80 e 90 KU');\n"
      "INSERT INTO ESPECIFICACOES VALUES (4, 'Densidade', 'Entre 1,30 e 1,40 g/cm3');\n");
}

#endif  // TESTS_APP_SPECIFICATION_ROWS_H_
