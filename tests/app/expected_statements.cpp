/*
 * Each function rebuilds one SQL statement exactly as the program sends it, so tests can compare
 * the connection's statement log by plain string equality. Spacing, letter case and quoting
 * therefore all matter. Arguments are pasted in unchanged. Text values sit inside single quotes.
 * Specification codes are bare in usageCheck, deleteLinks, deleteSpecification and insertLink, but
 * quoted in duplicateCheck.
 */
#include "expected_statements.h"

namespace expected {

QString fullList() {
  return QStringLiteral(
      "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES order by ENSAIO, "
      "ESPECIFICACAO");
}

// Example: filteredList("pH") ends in "where ENSAIO = 'pH'" and, unlike fullList(), has no order
// by clause.
QString filteredList(const QString& test) {
  return QStringLiteral(
             "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES where ENSAIO = '") +
         test + QStringLiteral("'");
}

QString productLookup(const QString& code) {
  return QStringLiteral("Select COMPONENTE from COMPONEN where CODIGO = '") + code +
         QStringLiteral("'");
}

QString highestCode() {
  return QStringLiteral("Select Max(CODIGOESPEC) as MAIORCODIGO from ESPECIFICACOES");
}

QString testNames() {
  return QStringLiteral(
      "Select distinct(ENSAIO) as NOMEENSAIO from ESPECIFICACOES order by ENSAIO");
}

// Joins the links with the product names and sorts by name, which is why the warning panels list
// products alphabetically.
QString usageCheck(const QString& code) {
  return QStringLiteral(
             "Select a.codigoespec, a.codigocomp, b.componente from ensaios a, componen b where "
             "codigoespec=") +
         code + QStringLiteral(" and a.codigocomp=b.codigo order by b.componente");
}

QString deleteLinks(const QString& code) {
  return QStringLiteral("Delete from ENSAIOS where CODIGOESPEC = ") + code;
}

QString deleteSpecification(const QString& code) {
  return QStringLiteral("Delete from ESPECIFICACOES where CODIGOESPEC = ") + code;
}

// Both values are quoted here, while insertLink writes the code bare. Each form must match what
// the program sends.
QString duplicateCheck(const QString& product, const QString& code) {
  return QStringLiteral("Select CODIGOCOMP, CODIGOESPEC from ENSAIOS where CODIGOCOMP = '") +
         product + QStringLiteral("' and CODIGOESPEC = '") + code + QStringLiteral("'");
}

QString insertLink(const QString& product, const QString& code) {
  return QStringLiteral("Insert into ENSAIOS (CODIGOCOMP, CODIGOESPEC) values ('") + product +
         QStringLiteral("', ") + code + QStringLiteral(")");
}

}  // namespace expected
