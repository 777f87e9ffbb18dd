// Including a specification: the include panel, its confirmation panel and the insert.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_test_main.h"
#include "dbx/client_data_set.h"
#include "dbx/field.h"
#include "dbx/sql_data_set.h"
#include "expected_statements.h"
#include "painel_incluir.h"
#include "program_fixture.h"
#include "specification_rows.h"
#include "tdbgrid.h"
#include "tdm.h"
#include "tform1.h"
#include "tmemo.h"

namespace {

QString seed() {
  return specificationRows();
}

QString field(ProgramFixture& program, const char* name) {
  return program.dm().Especificacoes->fieldByName(QString::fromLatin1(name)).asString();
}

// Opens the include panel, enters the test and the text, and saves to the confirmation.
void enterAndSave(ProgramFixture& program, const QString& listText, const QString& typed,
                  const QString& text) {
  // Opens the include panel and fills it. The caller must still click BitBtn8 to confirm, or
  // BitBtn9 to correct the entries.
  TForm1& form = program.form();
  form.BitBtn1->click();
  TPainelIncluir& panel = *form.PainelIncluir;
  // The typed name in Ensaio takes precedence over the list entry when it is not empty, as the
  // testNameOfTheNewRow cases show. Setting the edit text picks the list entry only when Ensaio is
  // left empty.
  panel.ComboBox1->setEditText(listText);
  panel.Ensaio->setText(typed);
  panel.Memo1->setText(text);
  // Saving switches to the confirmation panel and copies the entries into its preview fields,
  // Edit1 and Memo2. Nothing is written to the database yet.
  panel.BitBtn5->click();
}

}  // namespace

// Each private slot runs as a separate QTest case. Each case builds its own ProgramFixture, so no
// database state carries from one case to the next.
class tst_Incluir : public QObject {
  Q_OBJECT

 private slots:
  void openingThePanel();
  void firstInclusionIntoAnEmptyTable();
  void codeComesFromTheDatabase();
  void testNameOfTheNewRow_data();
  void testNameOfTheNewRow();
  void correctingShowsTheNewValues();
  void cancellingWritesNothing();
  void positionAfterConfirming();
  void specificationTextAcceptsAtMost250Characters();
  void rejectedInsertLeavesThePanelsOpen();
  void lostConnectionLeavesThePanelsOpenUntilTheNextTry();
  void storedRowClosesThePanelsWhenTheReReadFails();
};

void tst_Incluir::openingThePanel() {
  // The seed holds four rows with codes up to 4 and the test names Densidade, pH and Viscosidade.
  // For that reason the other cases expect a new row to get code 5.
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  // moveTo counts from zero, so index 2 is the third row in the list's sort order. The combo later
  // preselects this row's test name.
  program.dm().Especificacoes->moveTo(2);  // Viscosidade, Entre 80 e 90 KU
  // Clearing the log here means only the statements sent on opening the panel are counted.
  program.clearStatements();
  form.BitBtn1->click();

  TPainelIncluir& panel = *form.PainelIncluir;
  QVERIFY(panel.isVisible());
  QCOMPARE(panel.geometry(), QRect(48, 64, 897, 433));
  QVERIFY(!panel.PainelConfirmar->isVisible());
  QVERIFY(!panel.Ensaio_->isVisible());
  // Opening the panel runs exactly one statement: the query that reads the test names for the
  // combo.
  QCOMPARE(program.statements(), QStringList{expected::testNames()});
  QStringList items;
  for (int i = 0; i < panel.ComboBox1->count(); ++i)
    items.append(panel.ComboBox1->itemText(i));
  // There are four rows but only three names, so each name appears once. The names are in sorted
  // order.
  QCOMPARE(items, (QStringList{"Densidade", "pH", "Viscosidade"}));
  QCOMPARE(panel.ComboBox1->currentText(), QStringLiteral("Viscosidade"));
  QCOMPARE(panel.Ensaio->text(), QString());
  QCOMPARE(panel.Memo1->text(), QString());
  // While the panel is open, the main form's include button, BitBtn4 and the grid stay disabled.
  // This blocks a second include or a move in the list until the panel closes.
  for (QWidget* control : {static_cast<QWidget*>(form.BitBtn1), static_cast<QWidget*>(form.BitBtn4),
                           static_cast<QWidget*>(form.DBGrid1)}) {
    QVERIFY(!control->isEnabled());
  }
  QCOMPARE(panel.Panel2->text(), QStringLiteral("Incluir nova Especificação"));
  QCOMPARE(panel.Label1->text(), QStringLiteral("Selecione um dos Ensaios já existentes "));
  // These geometry checks pin the panel layout, so moving a control breaks the test.
  QCOMPARE(panel.ComboBox1->geometry(), QRect(64, 90, 585, 27));
  QCOMPARE(panel.Memo1->geometry(), QRect(64, 306, 449, 100));
  QCOMPARE(panel.BitBtn5->geometry(), QRect(712, 56, 161, 49));
}

void tst_Incluir::firstInclusionIntoAnEmptyTable() {
  // An empty seed leaves the table without rows. The highest-code query then has nothing to take a
  // maximum of.
  ProgramFixture program{QString()};
  QVERIFY2(program.ok(), qPrintable(program.error()));
  program.clearStatements();
  program.form().BitBtn1->click();
  TPainelIncluir& panel = *program.form().PainelIncluir;
  // With no names in the list, the typed name in Ensaio is the only source for the test.
  QCOMPARE(panel.ComboBox1->count(), 0);
  QCOMPARE(panel.ComboBox1->currentText(), QString());

  panel.Ensaio->setText(QStringLiteral("Cor"));
  panel.Memo1->setText(QStringLiteral("Amarelo ouro"));
  panel.BitBtn5->click();
  QVERIFY(panel.PainelConfirmar->isVisible());
  QCOMPARE(panel.PainelConfirmar->geometry(), QRect(32, 54, 841, 309));
  panel.BitBtn8->click();

  QCOMPARE(program.dialogs().texts(), QStringList());
  // A table with no rows yields code 1.
  QCOMPARE(program.database().rows(QStringLiteral("select * from ESPECIFICACOES")),
           (QList<QStringList>{{"1", "Cor", "Amarelo ouro"}}));
  const QStringList sent = program.statements();
  // The statements come in a fixed order: the names read on opening, the highest code, the insert,
  // and then the full list read again.
  QCOMPARE(sent.size(), 4);
  QCOMPARE(sent[0], expected::testNames());
  QCOMPARE(sent[1], expected::highestCode());
  QVERIFY2(sent[2].startsWith(QStringLiteral("insert into ")), qPrintable(sent[2]));
  QCOMPARE(sent[3], expected::fullList());
  QVERIFY(!panel.isVisible());
  QVERIFY(!panel.PainelConfirmar->isVisible());
  QVERIFY(program.form().BitBtn1->isEnabled());
  // After the re-read, the list's current row is the new row.
  QCOMPARE(field(program, "CODIGOESPEC"), QStringLiteral("1"));
}

void tst_Incluir::codeComesFromTheDatabase() {
  // The row with code 40 is added after the fixture has read the list. The new code is therefore
  // 41, the database maximum plus one. It is not taken from the rows the list holds in memory.
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  // Another program inserted a higher code after the list was read.
  program.database().execute(
      QStringLiteral("insert into ESPECIFICACOES values (40, 'pH', 'Entre 5 e 6')"));
  enterAndSave(program, QStringLiteral("pH"), QString(), QStringLiteral("Entre 7 e 8"));
  program.form().PainelIncluir->BitBtn8->click();
  QCOMPARE(program.database().rows(
               QStringLiteral("select ENSAIO, ESPECIFICACAO from ESPECIFICACOES where CODIGOESPEC "
                              "= 41")),
           (QList<QStringList>{{"pH", "Entre 7 e 8"}}));
}

// Each data row gives the combo text, the typed name, the value expected in the ENSAIO column, and
// whether the name becomes a new combo entry.
void tst_Incluir::testNameOfTheNewRow_data() {
  QTest::addColumn<QString>("listText");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored");
  // Whether the lists show the stored name as an entry of its own afterwards. The database
  // compares text with trailing blanks ignored, so such a name shares its entry.
  QTest::addColumn<bool>("ownEntry");
  // The prefix is 28 characters, so the name is 130 characters long. The stored value keeps only
  // the first 100, the size of the ENSAIO column.
  const QString long130 = QStringLiteral("Resistência à abrasão úmida ") + QString(102, u'a');
  // With an empty typed name, the list entry is stored. That name is already in the list, so no
  // entry is added.
  QTest::newRow("list entry") << "Viscosidade"
                              << ""
                              << "Viscosidade" << false;
  QTest::newRow("typed name wins") << "Viscosidade"
                                   << "Brilho"
                                   << "Brilho" << true;
  QTest::newRow("130 characters") << "pH" << long130 << long130.left(100) << true;
  // "PH" differs from "pH" only in letter case, and it still counts as a new entry.
  QTest::newRow("other letter case") << "pH"
                                     << "PH"
                                     << "PH" << true;
  QTest::newRow("trailing blanks") << "pH"
                                   << "pH  "
                                   << "pH  " << false;
  QTest::newRow("several lines") << "pH"
                                 << "Cor\naparente"
                                 << "Cor\naparente" << true;
  QTest::newRow("single quote") << "pH"
                                << "D'água"
                                << "D'água" << true;
}

// Every case confirms the insert into the four-row seed, so the new row always has code 5.
void tst_Incluir::testNameOfTheNewRow() {
  QFETCH(QString, listText);
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  QFETCH(bool, ownEntry);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  enterAndSave(program, listText, typed, QStringLiteral("Conforme padrão"));
  TPainelIncluir& panel = *program.form().PainelIncluir;
  // The preview shows the name whole; the row keeps what fits.
  QCOMPARE(panel.Edit1->text(), typed.isEmpty() ? listText : typed);
  QCOMPARE(panel.Memo2->text(), QStringLiteral("Conforme padrão"));
  panel.BitBtn8->click();
  QCOMPARE(program.dialogs().texts(), QStringList());
  QCOMPARE(program.database().rows(
               QStringLiteral("select ENSAIO from ESPECIFICACOES where CODIGOESPEC = 5")),
           QList<QStringList>{{stored}});

  // Opening the panel again reads the names afresh. The count shows whether the stored name was
  // added as a fourth entry.
  program.form().BitBtn1->click();
  QCOMPARE(panel.ComboBox1->count(), ownEntry ? 4 : 3);
  if (ownEntry) {
    // The exact, case-sensitive match ensures that "PH" is not found through the existing "pH"
    // entry.
    QVERIFY(panel.ComboBox1->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0);
  }
}

// The first save writes nothing, so correcting and saving again still produces one row with code 5
// holding only the corrected values.
void tst_Incluir::correctingShowsTheNewValues() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  enterAndSave(program, QStringLiteral("pH"), QString(), QStringLiteral("Entre 6 e 8"));
  TPainelIncluir& panel = *program.form().PainelIncluir;
  // BitBtn9 hides the confirmation panel and returns to the include panel. The entries keep the
  // values typed before.
  panel.BitBtn9->click();
  QVERIFY(!panel.PainelConfirmar->isVisible());
  QVERIFY(panel.isVisible());
  QCOMPARE(panel.Memo1->text(), QStringLiteral("Entre 6 e 8"));
  panel.Ensaio->setText(QStringLiteral("pH a 25 °C"));
  panel.Memo1->setText(QStringLiteral("Entre 6,5 e 7,5"));
  panel.BitBtn5->click();
  QCOMPARE(panel.Edit1->text(), QStringLiteral("pH a 25 °C"));
  QCOMPARE(panel.Memo2->text(), QStringLiteral("Entre 6,5 e 7,5"));
  panel.BitBtn8->click();
  QCOMPARE(program.database().rows(QStringLiteral(
               "select ENSAIO, ESPECIFICACAO from ESPECIFICACOES where CODIGOESPEC = 5")),
           (QList<QStringList>{{"pH a 25 °C", "Entre 6,5 e 7,5"}}));
}

// BitBtn6 closes the include panel without reaching the confirmation step.
void tst_Incluir::cancellingWritesNothing() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  form.BitBtn1->click();
  form.PainelIncluir->Memo1->setText(QStringLiteral("Entre 6 e 8"));
  // The log is cleared after the panel opens, so only the cancel's own statements are checked.
  // There should be none.
  program.clearStatements();
  form.PainelIncluir->BitBtn6->click();
  QVERIFY(!form.PainelIncluir->isVisible());
  QVERIFY(form.BitBtn1->isEnabled());
  QVERIFY(form.DBGrid1->isEnabled());
  QCOMPARE(program.statements(), QStringList());
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"4"}});
}

// After the re-read, the list keeps the row number, not the row. Before the insert the list is at
// pH, recNo 2 (recNo counts from one). The new Densidade row sorts first, so recNo 2 now points to
// the Densidade row "Entre 1,30 e 1,40 g/cm3".
void tst_Incluir::positionAfterConfirming() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  list.moveTo(1);  // pH
  // "Densidade" sorts first, so the row at position 2 is another one after the re-read.
  enterAndSave(program, QStringLiteral("Densidade"), QString(), QStringLiteral("Entre 1,0 e 1,1"));
  program.form().PainelIncluir->BitBtn8->click();
  QCOMPARE(list.recordCount(), 5);
  QCOMPARE(list.recNo(), 2);
  QCOMPARE(field(program, "ESPECIFICACAO"), QStringLiteral("Entre 1,30 e 1,40 g/cm3"));
  // The grid row index counts from zero, so index 1 is recNo 2.
  QCOMPARE(program.form().DBGrid1->currentIndex().row(), 1);
  QStringList order;
  for (int row = 0; row < list.recordCount(); ++row) {
    // Column 2 is ESPECIFICACAO. The texts show the list's sort order after the re-read.
    order.append(list.recordValue(row, 2).toString());
  }
  QCOMPARE(order, (QStringList{"Entre 1,0 e 1,1", "Entre 1,30 e 1,40 g/cm3", "Entre 6 e 7",
                               "Entre 80 e 90 KU", "Entre 90 e 100 KU"}));
}

void tst_Incluir::specificationTextAcceptsAtMost250Characters() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  program.form().BitBtn1->click();
  TMemo& memo = *program.form().PainelIncluir->Memo1;
  // setText cuts the 300 characters to 250.
  memo.setText(QString(300, u'x'));
  QCOMPARE(memo.text().size(), 250);
  memo.setText(QString(249, u'y'));
  // Focus and the cursor at the end make the key clicks append to the text. Only the first
  // character fits, so the text reaches exactly 250.
  memo.setFocus();
  memo.moveCursor(QTextCursor::End);
  QTest::keyClicks(&memo, QStringLiteral("abc"));
  QCOMPARE(memo.text(), QString(249, u'y') + QStringLiteral("a"));
  // The new-test box has no limit.
  TMemo& typed = *program.form().PainelIncluir->Ensaio;
  typed.setText(QString(300, u'z'));
  QCOMPARE(typed.text().size(), 300);
}

void tst_Incluir::rejectedInsertLeavesThePanelsOpen() {
  // The added check constraint makes the database refuse a row with empty specification text.
  ProgramFixture program(
      seed() + QStringLiteral("ALTER TABLE ESPECIFICACOES ADD CONSTRAINT SEM_TEXTO_VAZIO CHECK "
                              "(ESPECIFICACAO <> '');\n"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  enterAndSave(program, QStringLiteral("pH"), QString(), QString());
  TForm1& form = program.form();
  TPainelIncluir& panel = *form.PainelIncluir;
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  panel.BitBtn8->click();
  // The refusal shows exactly one dialog, and its text contains the constraint name from the
  // database.
  QCOMPARE(program.dialogs().seen().size(), 1);
  QVERIFY2(program.dialogs().texts().first().contains(QStringLiteral("SEM_TEXTO_VAZIO")),
           qPrintable(program.dialogs().texts().first()));
  QVERIFY(panel.isVisible());
  QVERIFY(panel.PainelConfirmar->isVisible());
  QVERIFY(!form.BitBtn1->isEnabled());
  // The refused row left the list: nothing is pending to be sent again later.
  QCOMPARE(list.changeCount(), 0);
  QCOMPARE(list.recordCount(), 4);
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"4"}});

  // This is a second try with a valid text through the normal correct, save and confirm path. The
  // dialog count stays at 1, so this try shows no new message.
  panel.BitBtn9->click();
  panel.Memo1->setText(QStringLiteral("Entre 6 e 8"));
  panel.BitBtn5->click();
  panel.BitBtn8->click();
  QCOMPARE(program.dialogs().seen().size(), 1);
  QVERIFY(!panel.isVisible());
  // Only one row exists above code 4, so the refused try left neither a stored row nor a code gap
  // visible here.
  QCOMPARE(program.database().rows(QStringLiteral(
               "select ENSAIO, ESPECIFICACAO from ESPECIFICACOES where CODIGOESPEC > 4")),
           (QList<QStringList>{{"pH", "Entre 6 e 8"}}));
}

void tst_Incluir::lostConnectionLeavesThePanelsOpenUntilTheNextTry() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  enterAndSave(program, QStringLiteral("pH"), QString(), QStringLiteral("Entre 6 e 8"));
  TPainelIncluir& panel = *program.form().PainelIncluir;
  // The lost connection makes the first confirm fail. The fixture's database, read through its own
  // access, still answers.
  program.loseConnection();
  panel.BitBtn8->click();
  QCOMPARE(program.dialogs().seen().size(), 1);
  QVERIFY(panel.PainelConfirmar->isVisible());
  // No change is left pending, so the second confirm sends a new insert instead of repeating an
  // old one.
  QCOMPARE(program.dm().Especificacoes->changeCount(), 0);
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"4"}});

  // The next try connects again and stores the row once.
  panel.BitBtn8->click();
  QCOMPARE(program.dialogs().seen().size(), 1);
  QVERIFY(!panel.isVisible());
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"5"}});
}

void tst_Incluir::storedRowClosesThePanelsWhenTheReReadFails() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  enterAndSave(program, QStringLiteral("pH"), QString(), QStringLiteral("Entre 6 e 8"));
  // The insert is written to the table of the list's statement; reading it back fails.
  program.dm().SQLDS_Espec->setCommandText(QStringLiteral(
      "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES where SEM_COLUNA = 1"));
  TForm1& form = program.form();
  TPainelIncluir& panel = *form.PainelIncluir;
  panel.BitBtn8->click();
  // The dialog reports the failed re-read and names the missing column.
  QCOMPARE(program.dialogs().seen().size(), 1);
  QVERIFY2(program.dialogs().texts().first().contains(QStringLiteral("SEM_COLUNA")),
           qPrintable(program.dialogs().texts().first()));
  // The insert was already stored (the count is 5), so both panels close and the include button is
  // enabled again even though the list could not be read back.
  QVERIFY(!panel.isVisible());
  QVERIFY(!panel.PainelConfirmar->isVisible());
  QVERIFY(form.BitBtn1->isEnabled());
  QCOMPARE(program.dm().Especificacoes->changeCount(), 0);
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"5"}});
}

APP_TEST_MAIN(tst_Incluir)
#include "tst_incluir.moc"
