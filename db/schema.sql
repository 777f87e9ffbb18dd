/* Schema of the specification database (character set UTF8). Run by isql-fb after
   CREATE DATABASE ... DEFAULT CHARACTER SET UTF8.
   Text columns use the collation UNICODE: lists sort as people read them ("Ácido" before
   "Verniz", "pH" before "Viscosidade"), while comparisons stay exact (letter case and accents
   still tell values apart). */

/* Test specifications: the test ("ensaio") and the specification text. */
CREATE TABLE ESPECIFICACOES (
  CODIGOESPEC INTEGER NOT NULL PRIMARY KEY,
  ENSAIO VARCHAR(100) COLLATE UNICODE,
  ESPECIFICACAO VARCHAR(250) COLLATE UNICODE
);
CREATE INDEX IX_ESPECIFICACOES_ENSAIO ON ESPECIFICACOES (ENSAIO);

/* Product register, read only for the program. */
CREATE TABLE COMPONEN (
  CODIGO VARCHAR(15) NOT NULL PRIMARY KEY COLLATE UNICODE,
  COMPONENTE VARCHAR(70) COLLATE UNICODE
);

/* Which product uses which specification. */
CREATE TABLE ENSAIOS (
  CODIGOCOMP VARCHAR(10) NOT NULL COLLATE UNICODE,
  CODIGOESPEC INTEGER NOT NULL
);
CREATE INDEX IX_ENSAIOS_CODIGOESPEC ON ENSAIOS (CODIGOESPEC);
CREATE INDEX IX_ENSAIOS_CODIGOCOMP ON ENSAIOS (CODIGOCOMP);

COMMIT;
