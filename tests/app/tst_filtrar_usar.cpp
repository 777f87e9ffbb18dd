// Filtering the list by test, and assigning the current specification to the product.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app_test_main.h"
#include "dbx/client_data_set.h"
#include "dbx/field.h"
#include "expected_statements.h"
#include "painel_filtrar.h"
#include "painel_incluir.h"
#include "program_fixture.h"
#include "specification_rows.h"
#include "tdbgrid.h"
#include "tdm.h"
#include "tform1.h"
#include "tmemo.h"

namespace {

// Rows in list order: 5 D'água, 4 Densidade, 1 pH, 3 and 2 Viscosidade.
QString seed() {
  return specificationRows() +
         QStringLiteral(
             "INSERT INTO ESPECIFICACOES VALUES (5, 'D''água', 'Ausente');\n"
             "INSERT INTO COMPONEN VALUES ('P1', 'Tinta acrílica fosca');\n"
             "INSERT INTO COMPONEN VALUES ('ABCDEFGHIJKLMNO', 'Esmalte sintético');\n");
}

// Index of code 1 ('pH') in the sorted list. D'água and Densidade come before it, so its index is
// 2.
constexpr int kRowOfCode1 = 2;
// Code 3 is the first of the two 'Viscosidade' rows. It sits at index 3, after the three names
// that sort earlier.
constexpr int kRowOfCode3 = 3;
// 'D''água' is stored as D'água. That name sorts first, so code 5 is at index 0.
constexpr int kRowOfCode5 = 0;

// Reads column 1, the test name, of every record in the data set's own order. The tests use it to
// check both sorting and filtering. An empty data set gives an empty list.
QStringList listedTests(dbx::TClientDataSet& list) {
  QStringList tests;
  for (int row = 0; row < list.recordCount(); ++row)
    tests.append(list.recordValue(row, 1).toString());
  return tests;
}

}  // namespace

class tst_FiltrarUsar : public QObject {
  Q_OBJECT

 private slots:
  void enterFiltersByTheCurrentRowsTest_data();
  void enterFiltersByTheCurrentRowsTest();
  void typingOneLetterFiltersAtOnce();
  void listSortsAsPeopleReadAndFiltersExactly();
  void choosingAnEntryWithTheKeyboardFilters();
  void includingAnotherTestWhileFilteredHidesTheNewRow();
  void assigningTwiceWarnsTheSecondTime();
  void assignmentRefusedByTheDatabase();
  void contextMenuItem_data();
  void contextMenuItem();
};

// Each row gives four values: the list row to stand on, the name the box should show, that name as
// it appears in the SQL literal, and how many records the filter keeps. For example, D'água
// becomes D''água, with its quote doubled, and keeps 1 record; Viscosidade keeps 2 records, codes
// 3 and 2.
void tst_FiltrarUsar::enterFiltersByTheCurrentRowsTest_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("test");
  QTest::addColumn<QString>("spliced");
  QTest::addColumn<int>("rows");
  QTest::newRow("plain name") << kRowOfCode3 << "Viscosidade"
                              << "Viscosidade" << 2;
  QTest::newRow("single quote") << kRowOfCode5 << "D'água"
                                << "D''água" << 1;
}

void tst_FiltrarUsar::enterFiltersByTheCurrentRowsTest() {
  QFETCH(int, row);
  QFETCH(QString, test);
  QFETCH(QString, spliced);
  QFETCH(int, rows);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  list.moveTo(row);
  // Only statements sent from here on are compared. The statements from the fixture's start-up are
  // dropped.
  program.clearStatements();

  form.BitBtn7->click();
  TPainelFiltrar& panel = *form.PainelFiltrar;
  QVERIFY(panel.isVisible());
  QCOMPARE(panel.geometry(), QRect(32, 104, 841, 177));
  QCOMPARE(panel.ComboBox2->geometry(), QRect(64, 90, 705, 27));
  QCOMPARE(panel.ComboBox2->currentText(), test);
  QStringList items;
  for (int i = 0; i < panel.ComboBox2->count(); ++i)
    items.append(panel.ComboBox2->itemText(i));
  // The box holds each test name once, sorted. 'Viscosidade' belongs to two rows but is listed a
  // single time.
  QCOMPARE(items, (QStringList{"D'água", "Densidade", "pH", "Viscosidade"}));
  // The filter button stays disabled while the panel is open.
  QVERIFY(!form.BitBtn7->isEnabled());
  // Filling the list is no change by the user: nothing is filtered yet.
  QCOMPARE(program.statements(), QStringList{expected::testNames()});

  // The key arrives at the list box, which has the focus.
  QTest::keyClick(panel.ComboBox2, Qt::Key_Return);
  QCOMPARE(program.statements(),
           (QStringList{expected::testNames(), expected::filteredList(spliced)}));
  // Filtering narrows the grid, not the box. The box still offers every name.
  QCOMPARE(panel.ComboBox2->count(), items.size());
  QVERIFY(!panel.isVisible());
  QCOMPARE(form.BitBtn7->text(), QStringLiteral("Ver todos"));
  QVERIFY(form.BitBtn7->isEnabled());
  // Every remaining record carries the chosen name. The count matches the data row, for example 2
  // records for Viscosidade.
  QCOMPARE(listedTests(list), QStringList(rows, test));
  // After filtering, the cursor is on the first of the filtered records.
  QCOMPARE(list.recNo(), 1);

  program.clearStatements();
  form.BitBtn7->click();
  // The second click runs the unfiltered query and puts the caption back.
  QCOMPARE(program.statements(), QStringList{expected::fullList()});
  QCOMPARE(form.BitBtn7->text(), QStringLiteral("Filtrar"));
  QCOMPARE(list.recordCount(), 5);
  // No message box appeared at any point in the round trip.
  QCOMPARE(program.dialogs().texts(), QStringList());
}

// The five rows differ only by case and accent. This checks that sorting treats them as a reader
// would, placing Ácido first and pH just before PH.
void tst_FiltrarUsar::listSortsAsPeopleReadAndFiltersExactly() {
  ProgramFixture program(
      QStringLiteral("INSERT INTO ESPECIFICACOES VALUES (1, 'Viscosidade', 'Entre 80 e 90 KU');\n"
                     "INSERT INTO ESPECIFICACOES VALUES (2, 'pH (puro)', 'Entre 6 e 7');\n"
                     "INSERT INTO ESPECIFICACOES VALUES (3, 'Ácido', 'Ausente');\n"
                     "INSERT INTO ESPECIFICACOES VALUES (4, 'Verniz', 'Brilhante');\n"
                     "INSERT INTO ESPECIFICACOES VALUES (5, 'PH (puro)', 'Entre 5 e 6');\n"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  QCOMPARE(listedTests(list),
           (QStringList{"Ácido", "pH (puro)", "PH (puro)", "Verniz", "Viscosidade"}));
  // Letter case and accents still tell names apart.
  program.form().PainelFiltrar->AplicarFiltro(QStringLiteral("pH (puro)"));
  QCOMPARE(listedTests(list), QStringList{QStringLiteral("pH (puro)")});
  program.form().BitBtn7->click();
  program.form().PainelFiltrar->AplicarFiltro(QStringLiteral("Acido"));
  // 'Acido' without the accent matches nothing, so the data set is empty.
  QCOMPARE(list.recordCount(), 0);
}

// Opening the panel happens before the statements are cleared. As a result, only the statement
// caused by the key press is compared.
void tst_FiltrarUsar::typingOneLetterFiltersAtOnce() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  form.BitBtn7->click();
  program.clearStatements();
  QTest::keyClick(form.PainelFiltrar->ComboBox2->lineEdit(), Qt::Key_V);
  // The single typed letter is sent as the filter at once. The text is not lowercased or matched
  // as a prefix.
  QCOMPARE(program.statements(), QStringList{expected::filteredList(QStringLiteral("v"))});
  QVERIFY(!form.PainelFiltrar->isVisible());
  // No test is named just 'v', so the exact filter leaves no rows.
  QCOMPARE(program.dm().Especificacoes->recordCount(), 0);
  QCOMPARE(form.BitBtn7->text(), QStringLiteral("Ver todos"));
  form.BitBtn7->click();
  QCOMPARE(program.dm().Especificacoes->recordCount(), 5);
}

// The current row preselects 'pH'. Setting the index again happens before the statements are
// cleared, so only the key press is measured.
void tst_FiltrarUsar::choosingAnEntryWithTheKeyboardFilters() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  program.dm().Especificacoes->moveTo(kRowOfCode1);
  form.BitBtn7->click();
  QComboBox& box = *form.PainelFiltrar->ComboBox2;
  box.setCurrentIndex(box.findText(QStringLiteral("pH")));
  program.clearStatements();
  // The Down key moves to the next entry, 'Viscosidade'. That change alone applies the filter,
  // without Return.
  QTest::keyClick(&box, Qt::Key_Down);
  QCOMPARE(program.statements(),
           QStringList{expected::filteredList(QStringLiteral("Viscosidade"))});
  QCOMPARE(listedTests(*program.dm().Especificacoes),
           QStringList(2, QStringLiteral("Viscosidade")));
}

// Adds a test while 'pH' is filtered. After the add, the filter is run again, so the new row is
// stored but not shown.
void tst_FiltrarUsar::includingAnotherTestWhileFilteredHidesTheNewRow() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  form.PainelFiltrar->AplicarFiltro(QStringLiteral("pH"));
  form.BitBtn1->click();
  TPainelIncluir& panel = *form.PainelIncluir;
  panel.Ensaio->setText(QStringLiteral("Cor"));
  panel.Memo1->setText(QStringLiteral("Amarela"));
  panel.BitBtn5->click();
  program.clearStatements();
  panel.BitBtn8->click();
  // Only the last statement is compared. The add itself sends earlier statements that this test
  // does not pin down.
  QCOMPARE(program.statements().last(), expected::filteredList(QStringLiteral("pH")));
  QCOMPARE(listedTests(*program.dm().Especificacoes), QStringList{QStringLiteral("pH")});
  // The new row is stored with code 6, after the five seeded codes.
  QCOMPARE(program.database().rows(
               QStringLiteral("select ENSAIO from ESPECIFICACOES where CODIGOESPEC = 6")),
           QList<QStringList>{{"Cor"}});
}

// Assigns the current specification to product P1 twice. The second press finds the existing link
// and does not insert again.
void tst_FiltrarUsar::assigningTwiceWarnsTheSecondTime() {
  ProgramFixture program(seed(), QStringLiteral("P1"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  program.dm().Especificacoes->moveTo(kRowOfCode1);
  program.clearStatements();

  form.BitBtn13->click();
  // The box closing brings the window back, which looks the product up again.
  QCOMPARE(program.statements(),
           (QStringList{expected::duplicateCheck("P1", "1"), expected::insertLink("P1", "1"),
                        expected::productLookup("P1")}));
  // The success box is plain. It has no icon and one OK button, and uses the application title.
  QCOMPARE(program.dialogs().seen().size(), 1);
  const SeenDialog& success = program.dialogs().seen().first();
  QCOMPARE(success.text, QStringLiteral("Especificação incluída com sucesso."));
  QCOMPARE(success.title, Application->Title());
  QCOMPARE(success.buttons, QStringList{QStringLiteral("OK")});
  QCOMPARE(success.icon, int(QMessageBox::NoIcon));
  QCOMPARE(program.database().rows(QStringLiteral("select CODIGOCOMP, CODIGOESPEC from ENSAIOS")),
           (QList<QStringList>{{"P1", "1"}}));

  program.clearStatements();
  // On the second press the duplicate check finds the link. Only the lookup that follows the
  // warning box is sent after it.
  form.BitBtn13->click();
  QCOMPARE(program.statements(),
           (QStringList{expected::duplicateCheck("P1", "1"), expected::productLookup("P1")}));
  QCOMPARE(program.dialogs().texts().last(),
           QStringLiteral("AVISO\nA especificação \"1\" já está associada ao produto \"Tinta "
                          "acrílica fosca\""));
  // The link table still holds the one row from the first press.
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ENSAIOS")),
           QList<QStringList>{{"1"}});
}

void tst_FiltrarUsar::assignmentRefusedByTheDatabase() {
  // The link table keeps codes of at most 10 characters.
  ProgramFixture program(seed(), QStringLiteral("ABCDEFGHIJKLMNO"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  program.dm().Especificacoes->moveTo(kRowOfCode1);
  program.clearStatements();
  program.form().BitBtn13->click();
  // The insert is still sent. The lookup after it comes from the error box closing, just as after
  // a success.
  QCOMPARE(program.statements(), (QStringList{expected::duplicateCheck("ABCDEFGHIJKLMNO", "1"),
                                              expected::insertLink("ABCDEFGHIJKLMNO", "1"),
                                              expected::productLookup("ABCDEFGHIJKLMNO")}));
  QCOMPARE(program.dialogs().texts(),
           QStringList{QStringLiteral("ERRO:\nNão foi possível atribuir a especificação \"1\" ao "
                                      "produto \"Esmalte sintético\"")});
  // The refused insert leaves the link table empty.
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ENSAIOS")),
           QList<QStringList>{{"0"}});
}

// The context menu item acts only when a product code was given and found. With no code, or the
// unknown 'ZZ', nothing is sent.
void tst_FiltrarUsar::contextMenuItem_data() {
  QTest::addColumn<QString>("argument");
  QTest::addColumn<QStringList>("statements");
  QTest::newRow("with a product") << "P1"
                                  << QStringList{expected::duplicateCheck("P1", "1"),
                                                 expected::insertLink("P1", "1"),
                                                 expected::productLookup("P1")};
  QTest::newRow("without a product") << QString() << QStringList();
  QTest::newRow("unknown product") << "ZZ" << QStringList();
}

void tst_FiltrarUsar::contextMenuItem() {
  QFETCH(QString, argument);
  QFETCH(QStringList, statements);
  ProgramFixture program(seed(), argument);
  QVERIFY2(program.ok(), qPrintable(program.error()));
  program.dm().Especificacoes->moveTo(kRowOfCode1);
  program.clearStatements();
  program.form().UsarEspecificao1->trigger();
  QCOMPARE(program.statements(), statements);
  // A box appears exactly when the assignment ran. This ties the dialog count to the expected
  // statements.
  QCOMPARE(program.dialogs().seen().size(), statements.isEmpty() ? 0 : 1);
}

APP_TEST_MAIN(tst_FiltrarUsar)
#include "tst_filtrar_usar.moc"
