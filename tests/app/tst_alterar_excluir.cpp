// Altering and deleting a specification: the usage check, the two panels and their flows.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app_test_main.h"
#include "dbx/client_data_set.h"
#include "dbx/field.h"
#include "expected_statements.h"
#include "painel_alterar.h"
#include "painel_excluir.h"
#include "painel_filtrar.h"
#include "painel_incluir.h"
#include "program_fixture.h"
#include "specification_rows.h"
#include "tdbgrid.h"
#include "tdbmemo.h"
#include "tdbtext.h"
#include "tdm.h"
#include "tform1.h"
#include "tmemo.h"

namespace {

// Rows in list order: 4 Densidade, 1 pH, 3 and 2 Viscosidade. Specification 1 is used by two
// products, 3 by a product without a name, 2 and 4 by none.
QString seed() {
  // P3 exists but has an empty name. Specification 1 is linked to P1 and P2, specification 3 only
  // to P3, and specifications 2 and 4 have no links.
  return specificationRows() + QStringLiteral(
                                   "INSERT INTO COMPONEN VALUES ('P1', 'Tinta acrílica fosca');\n"
                                   "INSERT INTO COMPONEN VALUES ('P2', 'Esmalte sintético');\n"
                                   "INSERT INTO COMPONEN VALUES ('P3', '');\n"
                                   "INSERT INTO ENSAIOS VALUES ('P1', 1);\n"
                                   "INSERT INTO ENSAIOS VALUES ('P2', 1);\n"
                                   "INSERT INTO ENSAIOS VALUES ('P3', 3);\n");
}

// Zero-based rows in list order (ENSAIO, then ESPECIFICACAO): 0 is code 4, 1 is code 1 (pH), 2 is
// code 3 ("Entre 80..." sorts first), 3 is code 2.
constexpr int kRowOfCode1 = 1;
constexpr int kRowOfCode2 = 3;
constexpr int kRowOfCode3 = 2;

// Reads through the fixture's own connection, so it shows what is stored rather than the program's
// cached row. "<gone>" tells a deleted row apart from an empty text.
QString storedText(ProgramFixture& program, const QString& code) {
  const QList<QStringList> rows = program.database().rows(
      QStringLiteral("select ESPECIFICACAO from ESPECIFICACOES where CODIGOESPEC = ") + code);
  return rows.isEmpty() ? QStringLiteral("<gone>") : rows.first().first();
}

// Types `text` at the end of `memo`, as the user would.
void typeAtEnd(TDBMemo& memo, const QString& text) {
  // Moving the cursor first makes keyClicks append the text instead of inserting it wherever the
  // cursor was left.
  memo.moveCursor(QTextCursor::End);
  QTest::keyClicks(&memo, text);
}

// The three main-window controls the program disables while an alter or delete panel is open.
bool mainControlsEnabled(TForm1& form) {
  return form.BitBtn1->isEnabled() && form.BitBtn4->isEnabled() && form.DBGrid1->isEnabled();
}

}  // namespace

class tst_AlterarExcluir : public QObject {
  Q_OBJECT

 private slots:
  void alteringAnUnusedSpecificationEditsAtOnce_data();
  void alteringAnUnusedSpecificationEditsAtOnce();
  void alteringAUsedSpecificationWarnsFirst();
  void failedSaveKeepsThePanelOpenWithNothingPending_data();
  void failedSaveKeepsThePanelOpenWithNothingPending();
  void closingWithTheAlterPanelOpenWritesTheChange();
  void emptyListSendsNothingAndOpensNothing();
  void deletingAUsedSpecificationUnderAFilter();
  void deletingAnUnusedSpecification_data();
  void deletingAnUnusedSpecification();
};

void tst_AlterarExcluir::alteringAnUnusedSpecificationEditsAtOnce_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("code");
  // Code 2 has no links, so the usage check returns no rows.
  QTest::newRow("no product") << kRowOfCode2 << "2";
  // Code 3 is linked only to P3, whose name is empty, yet the panel still opens straight into
  // editing, as it does for code 2.
  QTest::newRow("product without a name") << kRowOfCode3 << "3";
}

void tst_AlterarExcluir::alteringAnUnusedSpecificationEditsAtOnce() {
  QFETCH(int, row);
  QFETCH(QString, code);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  list.moveTo(row);
  const QString before = storedText(program, code);
  // Cleared after setup, so the log holds only what the Alterar click sends.
  program.clearStatements();

  form.BitBtn2->click();
  TPainelAlterar& panel = *form.PainelAlterar;
  // Only the usage check is sent. With no named product in use, the warning part stays hidden and
  // the dataset enters edit mode at once.
  QCOMPARE(program.statements(), QStringList{expected::usageCheck(code)});
  QVERIFY(panel.isVisible());
  QCOMPARE(panel.geometry(), QRect(9, 52, 1008, 581));
  QVERIFY(panel.PainelAlterarMesmo->isVisible());
  QCOMPARE(panel.PainelAlterarMesmo->geometry(), QRect(11, 51, 988, 518));
  QVERIFY(panel.BitBtn14->isHidden());
  QVERIFY(panel.Label10->isHidden());
  QVERIFY(panel.Memo3->isHidden());
  QCOMPARE(list.state(), dbx::DataSetState::kEdit);
  QCOMPARE(panel.DBMemo1->text(), before);
  QVERIFY(!mainControlsEnabled(form));

  typeAtEnd(*panel.DBMemo1, QStringLiteral(" (revisada)"));
  // Typing writes through to the dataset field immediately, before any save.
  QCOMPARE(list.fieldByName(QStringLiteral("ESPECIFICACAO")).asString(),
           before + QStringLiteral(" (revisada)"));
  // BitBtn12 cancels: the dataset returns to browse, the memo shows the old text again, and no
  // update is sent, so the log still holds only the usage check.
  panel.BitBtn12->click();
  QCOMPARE(list.state(), dbx::DataSetState::kBrowse);
  QCOMPARE(panel.DBMemo1->text(), before);
  QVERIFY(!panel.isVisible());
  QVERIFY(mainControlsEnabled(form));
  QCOMPARE(program.statements(), QStringList{expected::usageCheck(code)});
  QCOMPARE(storedText(program, code), before);
  QCOMPARE(program.dialogs().texts(), QStringList());
}

void tst_AlterarExcluir::alteringAUsedSpecificationWarnsFirst() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  list.moveTo(kRowOfCode1);
  program.clearStatements();

  form.BitBtn2->click();
  TPainelAlterar& panel = *form.PainelAlterar;
  // The products follow the usage check's order by name, each line starting with "- ". "Esmalte"
  // therefore comes before "Tinta".
  QCOMPARE(panel.Memo3->toPlainText(),
           QStringLiteral("- Esmalte sintético\n- Tinta acrílica fosca"));
  for (QWidget* shown :
       {static_cast<QWidget*>(panel.Label8), static_cast<QWidget*>(panel.Label9),
        static_cast<QWidget*>(panel.DBText1), static_cast<QWidget*>(panel.DBText2),
        static_cast<QWidget*>(panel.Bevel4), static_cast<QWidget*>(panel.Label10),
        static_cast<QWidget*>(panel.Label11), static_cast<QWidget*>(panel.BitBtn14),
        static_cast<QWidget*>(panel.Memo3), static_cast<QWidget*>(panel.BitBtn10)}) {
    QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
  }
  QCOMPARE(panel.Label10->text(),
           QStringLiteral("A especificação acima não pode ser alterada porque"));
  QCOMPARE(panel.Label11->text(),
           QStringLiteral("está sendo usada pelo(s) seguinte(s) produto(s):"));
  QCOMPARE(panel.DBText1->text(), QStringLiteral("pH"));
  QCOMPARE(panel.DBText2->text(), QStringLiteral("Entre 6 e 7"));
  // While the warning is shown, the editing area stays hidden and the dataset stays in browse
  // until BitBtn14 is clicked.
  QVERIFY(!panel.PainelAlterarMesmo->isVisible());
  QCOMPARE(list.state(), dbx::DataSetState::kBrowse);

  // BitBtn14 goes ahead despite the warning. It hides the warning controls and puts the dataset
  // into edit mode.
  panel.BitBtn14->click();
  QVERIFY(panel.PainelAlterarMesmo->isVisible());
  QVERIFY(panel.Label10->isHidden());
  QVERIFY(panel.BitBtn14->isHidden());
  QVERIFY(panel.BitBtn10->isHidden());
  QCOMPARE(list.state(), dbx::DataSetState::kEdit);
  panel.DBMemo1->selectAll();
  QTest::keyClicks(panel.DBMemo1, QStringLiteral("Entre 6,5 e 7,5"));
  // BitBtn11 saves, and no message box may appear.
  panel.BitBtn11->click();

  QCOMPARE(program.dialogs().texts(), QStringList());
  QCOMPARE(storedText(program, QStringLiteral("1")), QStringLiteral("Entre 6,5 e 7,5"));
  // Three statements are expected: the usage check, an update (only its prefix is checked), and a
  // reload of the full list.
  const QStringList sent = program.statements();
  QCOMPARE(sent.size(), 3);
  QCOMPARE(sent[0], expected::usageCheck(QStringLiteral("1")));
  QVERIFY2(sent[1].startsWith(QStringLiteral("update ")), qPrintable(sent[1]));
  QCOMPARE(sent[2], expected::fullList());
  QVERIFY(!panel.isVisible());
  QVERIFY(mainControlsEnabled(form));
  QCOMPARE(list.fieldByName(QStringLiteral("ESPECIFICACAO")).asString(),
           QStringLiteral("Entre 6,5 e 7,5"));
}

void tst_AlterarExcluir::failedSaveKeepsThePanelOpenWithNothingPending_data() {
  QTest::addColumn<bool>("conflict");
  QTest::addColumn<QString>("error");
  QTest::newRow("row changed by another user")
      << true << "Record not found or changed by another user";
  // Passes when the error box text contains "shutdown", the error expected after loseConnection()
  // ends the program's attachment.
  QTest::newRow("connection lost") << false << "shutdown";
}

void tst_AlterarExcluir::failedSaveKeepsThePanelOpenWithNothingPending() {
  QFETCH(bool, conflict);
  QFETCH(QString, error);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  TPainelAlterar& panel = *form.PainelAlterar;
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  list.moveTo(kRowOfCode2);
  form.BitBtn2->click();
  const QString other = QStringLiteral("Entre 95 e 105 KU");
  // The database is changed under the open panel. A conflict rewrites row 2 from the test's
  // connection, so the program's update no longer matches the row. Otherwise the program's
  // attachment is ended.
  if (conflict) {
    program.database().execute(QStringLiteral("update ESPECIFICACOES set ESPECIFICACAO = '") +
                               other + QStringLiteral("' where CODIGOESPEC = 2"));
  } else {
    program.loseConnection();
  }
  // Captured after the interference, so the final comparison proves the failed save wrote nothing.
  const QString stored = storedText(program, QStringLiteral("2"));
  const QString typed = QStringLiteral("Entre 90 e 100 KU (revisada)");
  typeAtEnd(*panel.DBMemo1, QStringLiteral(" (revisada)"));
  panel.BitBtn11->click();

  // Exactly one box, the error report, closed by the answerer through its escape button because no
  // answer was queued.
  QCOMPARE(program.dialogs().seen().size(), 1);
  QVERIFY2(program.dialogs().texts().first().contains(error),
           qPrintable(program.dialogs().texts().first()));
  QVERIFY(panel.PainelAlterarMesmo->isVisible());
  QVERIFY(!mainControlsEnabled(form));
  QCOMPARE(panel.DBMemo1->text(), typed);
  QCOMPARE(list.state(), dbx::DataSetState::kEdit);
  // After the failure the typed text and edit state remain, but the row's update status is
  // unmodified, so no change is left pending.
  QCOMPARE(list.updateStatus(), dbx::UpdateStatus::kUnmodified);
  QCOMPARE(storedText(program, QStringLiteral("2")), stored);

  if (conflict) {
    // "Cancelar" drops the change and shows what the database holds.
    panel.BitBtn12->click();
    QVERIFY(!panel.isVisible());
    QVERIFY(mainControlsEnabled(form));
    // Cancelling leaves no queued changes, and the field now shows the other connection's value.
    QCOMPARE(list.changeCount(), 0);
    QCOMPARE(list.fieldByName(QStringLiteral("ESPECIFICACAO")).asString(), other);
    QCOMPARE(storedText(program, QStringLiteral("2")), other);
  } else {
    // The server is back: saving again connects anew and stores the typed values.
    panel.BitBtn11->click();
    // The second save reconnects and stores the typed text without another message box.
    QVERIFY(!panel.isVisible());
    QVERIFY(mainControlsEnabled(form));
    QCOMPARE(storedText(program, QStringLiteral("2")), typed);
  }
  QCOMPARE(program.dialogs().seen().size(), 1);
  // Nothing pending blocks the next inclusion.
  form.BitBtn1->click();
  // A complete inclusion must succeed without any box. The count going from 4 to 5 shows that
  // nothing from the failed save got in the way.
  form.PainelIncluir->Memo1->setText(QStringLiteral("Entre 1 e 2"));
  form.PainelIncluir->BitBtn5->click();
  form.PainelIncluir->BitBtn8->click();
  QCOMPARE(program.dialogs().seen().size(), 1);
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"5"}});
}

void tst_AlterarExcluir::closingWithTheAlterPanelOpenWritesTheChange() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  program.dm().Especificacoes->moveTo(kRowOfCode2);
  form.BitBtn2->click();
  typeAtEnd(*form.PainelAlterar->DBMemo1, QStringLiteral(" (revisada)"));
  // close() must succeed without asking, and the open edit is written to the database on the way
  // out.
  QVERIFY(form.close());
  QCOMPARE(program.dialogs().texts(), QStringList());
  QCOMPARE(storedText(program, QStringLiteral("2")),
           QStringLiteral("Entre 90 e 100 KU (revisada)"));
}

void tst_AlterarExcluir::emptyListSendsNothingAndOpensNothing() {
  // An empty seed leaves only the schema, so the list has no rows. The braces call the constructor
  // with a null seed and no command-line argument.
  ProgramFixture program{QString()};
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  program.clearStatements();
  // On an empty list, neither Alterar nor Excluir may send a statement, open a panel or show a
  // box.
  form.BitBtn2->click();
  form.BitBtn3->click();
  QCOMPARE(program.statements(), QStringList());
  QCOMPARE(program.dialogs().texts(), QStringList());
  QVERIFY(!form.PainelAlterar->isVisible());
  QVERIFY(!form.PainelExcluir->isVisible());
  QVERIFY(mainControlsEnabled(form));
  QCOMPARE(program.dm().Especificacoes->state(), dbx::DataSetState::kBrowse);
  // Closing with nothing open writes nothing, so the table is still empty afterwards.
  QVERIFY(form.close());
  QCOMPARE(program.database().rows(QStringLiteral("select count(*) from ESPECIFICACOES")),
           QList<QStringList>{{"0"}});
}

void tst_AlterarExcluir::deletingAUsedSpecificationUnderAFilter() {
  // "P1" is the first command-line argument. The later productLookup("P1") in the log shows the
  // program uses it.
  ProgramFixture program(seed(), QStringLiteral("P1"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  // Applies the filter directly, leaving only the pH row (code 1) in the list.
  form.PainelFiltrar->AplicarFiltro(QStringLiteral("pH"));
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  QCOMPARE(list.recordCount(), 1);
  program.clearStatements();

  form.BitBtn3->click();
  TPainelExcluir& panel = *form.PainelExcluir;
  QVERIFY(panel.isVisible());
  QCOMPARE(panel.geometry(), QRect(9, 52, 1008, 581));
  QCOMPARE(panel.Memo4->toPlainText(),
           QStringLiteral("- Esmalte sintético\n- Tinta acrílica fosca"));
  for (QWidget* shown :
       {static_cast<QWidget*>(panel.Label16), static_cast<QWidget*>(panel.Label17),
        static_cast<QWidget*>(panel.BitBtn18), static_cast<QWidget*>(panel.Memo4),
        static_cast<QWidget*>(panel.BitBtn15), static_cast<QWidget*>(panel.DBText3),
        static_cast<QWidget*>(panel.DBText4), static_cast<QWidget*>(panel.Bevel5)}) {
    QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
  }
  QCOMPARE(panel.Label16->text(),
           QStringLiteral("A especificação acima não pode ser excluída porque"));
  QVERIFY(!panel.PainelExcluirMesmo->isVisible());
  QCOMPARE(program.dialogs().seen().size(), 0);

  // The answer is queued before the click because the confirmation box blocks inside click() until
  // the answerer closes it.
  program.dialogs().answer(QStringLiteral("&Yes"));
  panel.BitBtn18->click();
  QCOMPARE(program.dialogs().seen().size(), 1);
  const SeenDialog& question = program.dialogs().seen().first();
  QCOMPARE(question.title, QStringLiteral("Confirm"));
  QCOMPARE(question.text, QStringLiteral("Confirma exclusão da especificação corrente?"));
  QCOMPARE(question.icon, int(QMessageBox::Question));
  // The box offers Yes and No, with Yes as the default button and No as the escape button.
  QCOMPARE(question.buttons, (QStringList{"&Yes", "&No"}));
  QCOMPARE(question.defaultButton, QStringLiteral("&Yes"));
  QCOMPARE(question.escapeButton, QStringLiteral("&No"));

  // The box closing brings the window back: the product is looked up before the deletion.
  QCOMPARE(program.statements(),
           (QStringList{expected::usageCheck("1"), expected::productLookup("P1"),
                        expected::deleteLinks("1"), expected::deleteSpecification("1"),
                        expected::filteredList("pH")}));
  QCOMPARE(
      program.database().rows(QStringLiteral("select count(*) from ENSAIOS where CODIGOESPEC = 1")),
      QList<QStringList>{{"0"}});
  QCOMPARE(storedText(program, QStringLiteral("1")), QStringLiteral("<gone>"));
  QCOMPARE(list.recordCount(), 0);
  QVERIFY(!panel.isVisible());
  QVERIFY(mainControlsEnabled(form));
  QCOMPARE(form.BitBtn7->text(), QStringLiteral("Ver todos"));
}

void tst_AlterarExcluir::deletingAnUnusedSpecification_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("closeWith");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored");
  // Each row gives the box answer and, when the deletion is declined, the object name of the
  // button that closes the editing area, the text to append, and the stored text expected at the
  // end.
  QTest::newRow("yes") << "&Yes"
                       << ""
                       << ""
                       << "<gone>";
  QTest::newRow("no, then an edit saved") << "&No"
                                          << "BitBtn16"
                                          << " (revisada)"
                                          << "Entre 90 e 100 KU (revisada)";
  QTest::newRow("no, then saved untouched") << "&No"
                                            << "BitBtn16"
                                            << ""
                                            << "Entre 90 e 100 KU";
  // Escape declines like No. BitBtn17 then discards the appended text, so the stored value is
  // unchanged.
  QTest::newRow("escape, then an edit cancelled") << DialogAnswerer::kEscape << "BitBtn17"
                                                  << " (revisada)"
                                                  << "Entre 90 e 100 KU";
}

void tst_AlterarExcluir::deletingAnUnusedSpecification() {
  QFETCH(QString, answer);
  QFETCH(QString, closeWith);
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  program.dm().Especificacoes->moveTo(kRowOfCode2);
  program.clearStatements();
  // Queued before the click for the same reason as above: the box opens and is answered inside
  // click().
  program.dialogs().answer(answer);
  form.BitBtn3->click();

  TPainelExcluir& panel = *form.PainelExcluir;
  QCOMPARE(program.dialogs().texts(),
           QStringList{QStringLiteral("Confirma exclusão da especificação corrente?")});
  // An empty closeWith marks the Yes row. The links and the row are deleted, and the full list is
  // reloaded.
  if (closeWith.isEmpty()) {
    QCOMPARE(program.statements(),
             (QStringList{expected::usageCheck("2"), expected::deleteLinks("2"),
                          expected::deleteSpecification("2"), expected::fullList()}));
    QVERIFY(!panel.isVisible());
  } else {
    // The row stays on screen in the editing area.
    QCOMPARE(program.statements(), QStringList{expected::usageCheck("2")});
    QVERIFY(panel.PainelExcluirMesmo->isVisible());
    QVERIFY(panel.BitBtn18->isHidden());
    QCOMPARE(panel.DBMemo4->text(), QStringLiteral("Entre 90 e 100 KU"));
    QVERIFY(!mainControlsEnabled(form));
    if (!typed.isEmpty())
      typeAtEnd(*panel.DBMemo4, typed);
    // The closing button is found by the object name from the data row: BitBtn16 saves and
    // BitBtn17 cancels.
    panel.findChild<QPushButton*>(closeWith)->click();
    QVERIFY(!panel.isVisible());
    QCOMPARE(program.dialogs().seen().size(), 1);
  }
  QVERIFY(mainControlsEnabled(form));
  // Checked in every row. "<gone>" means the deletion went through. Otherwise the value shows
  // whether the edit was saved or dropped.
  QCOMPARE(storedText(program, QStringLiteral("2")), stored);
}

// Runs the test inside the program's own application object, with a private Firebird lock folder.
APP_TEST_MAIN(tst_AlterarExcluir)
#include "tst_alterar_excluir.moc"
