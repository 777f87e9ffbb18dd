// The main window: design, layouts, activation, closing, start-up and the exception route.
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <stdexcept>

#include "app_globals.h"
#include "app_test_main.h"
#include "application_title.h"
#include "dbx/client_data_set.h"
#include "dbx/database_error.h"
#include "dbx/database_location.h"
#include "dbx/field.h"
#include "dialog_answerer.h"
#include "expected_statements.h"
#include "message_boxes.h"
#include "program_fixture.h"
#include "run_especificacoes.h"
#include "slot_guard.h"
#include "tdbgrid.h"
#include "tdm.h"
#include "termination_signals.h"
#include "tform1.h"

namespace {

// Built once for the whole file, since several data rows compare against the same full-list query.
const QString kFullList = expected::fullList();

// 44 characters of text plus 46 'x' characters give a 90-character product name. This is longer
// than the 70 the label keeps.
const QString kName90 =
    QString(QStringLiteral("Verniz poliuretano bicomponente alto brilho ")) + QString(46, u'x');

// A register whose names may be longer than the program keeps.
QString seed() {
  // Widens the product name column to 120 characters so the 90-character name can be stored. The
  // COMMIT ends the schema change before the inserts run.
  return QStringLiteral(
             "ALTER TABLE COMPONEN ALTER COLUMN COMPONENTE TYPE VARCHAR(120);\n"
             "COMMIT;\n"
             "INSERT INTO ESPECIFICACOES VALUES (1, 'pH', 'Entre 6 e 7');\n"
             "INSERT INTO ESPECIFICACOES VALUES (2, 'Viscosidade', 'Entre 90 e 100 KU');\n"
             "INSERT INTO COMPONEN VALUES ('P1', 'Tinta acrílica fosca');\n"
             "INSERT INTO COMPONEN VALUES ('ABCDEFGHIJKLMNO', 'Esmalte sintético');\n"
             "INSERT INTO COMPONEN VALUES ('LONGO', '") +
         kName90 + QStringLiteral("');\n");
}

// Short form of the expected product lookup. It keeps the data rows readable.
QString lookup(const QString& code) {
  return expected::productLookup(code);
}

// Raises from a slot run through the guard.
class Thrower : public QObject {
 public:
  // Throws the database error type. The central handler should show its message text unchanged.
  void throwDatabaseError() { throw dbx::EDatabaseError(QStringLiteral("Especificacoes: falhou")); }
  // Throws a value that is not an exception class. The handler must still report it, naming only
  // its type.
  void throwInt() { throw 42; }
};

// Raises from its event handler: only notify() stands between it and the end of the process.
class ThrowingReceiver : public QObject {
 public:
  // Throws only for QEvent::User. All other events reach the base handler, so the object still
  // behaves normally for Qt.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User)
      throw std::runtime_error("evento com erro");
    return QObject::event(event);
  }
};

}  // namespace

class tst_Form1 : public QObject {
  Q_OBJECT

 private slots:
  void designOfTheWindow();
  void applicationTitleFromProgramFile_data();
  void applicationTitleFromProgramFile();
  void layoutAfterStartUp_data();
  void layoutAfterStartUp();
  void activationRunsAgainOnlyAfterOwnDialogs();
  void lockingAndUnlockingTheMainControls();
  void closingPostsPendingEdit_data();
  void closingPostsPendingEdit();
  void gridMoveThatCannotPostIsReported();
  void terminationSignalEndsAsSair_data();
  void terminationSignalEndsAsSair();
  void startUpFailsWhenTheDatabaseCannotBeOpened();
  void escapingExceptionsReachTheCentralHandler();
};

// Checks the window's fixed design: title, frame size, base font, then each button's place,
// caption, bold Arial font and text colour.
void tst_Form1::designOfTheWindow() {
  ProgramFixture program(seed(), QStringLiteral("P1"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  QCOMPARE(form.windowTitle(),
           QStringLiteral("Tabela de Especificações para Controle de Qualidade"));
  QCOMPARE(form.frameGeometry().size(), QSize(1035, 672));
  QCOMPARE(form.font().pixelSize(), 11);

  struct Expected {
    const char* name;
    QRect geometry;
    QString text;
    int pixelSize;
    QColor color;
  };
  const QColor green(0, 0x80, 0), purple(0x80, 0, 0x80), black(0, 0, 0), red(0xff, 0, 0),
      navy(0, 0, 0x80);
  const Expected controls[] = {
      {"BitBtn1", {11, 11, 131, 36}, QStringLiteral("Incluir"), 16, green},
      {"BitBtn2", {149, 11, 131, 36}, QStringLiteral("Alterar"), 16, purple},
      {"BitBtn3", {288, 11, 131, 36}, QStringLiteral("Excluir"), 16, black},
      {"BitBtn7", {427, 11, 131, 36}, QStringLiteral("Filtrar"), 16, red},
      {"BitBtn13", {584, 11, 244, 36}, QStringLiteral("Usar Especificação"), 19, navy},
      {"BitBtn4", {868, 11, 143, 36}, QStringLiteral("Sair"), 16, red},
  };
  // Looks each button up by object name. A missing one fails with its name instead of crashing on
  // a null pointer.
  for (const Expected& expected : controls) {
    auto* button = form.findChild<QPushButton*>(QString::fromLatin1(expected.name));
    QVERIFY2(button != nullptr, expected.name);
    QCOMPARE(button->geometry(), expected.geometry);
    QCOMPARE(button->text(), expected.text);
    QCOMPARE(button->font().family(), QStringLiteral("Arial"));
    QVERIFY(button->font().bold());
    QCOMPARE(button->font().pixelSize(), expected.pixelSize);
    QCOMPARE(button->palette().color(QPalette::ButtonText), expected.color);
  }
  // The product name label sits between the buttons and the grid. Its larger navy font matches the
  // 'Usar Especificação' button.
  QCOMPARE(form.NomeComponente->geometry(), QRect(16, 58, 813, 25));
  QCOMPARE(form.NomeComponente->font().pixelSize(), 21);
  QCOMPARE(form.NomeComponente->palette().color(QPalette::WindowText), navy);

  // The grid is read-only, with three titled columns of fixed widths. Its two rows come from the
  // seed, and its custom context menu holds a single action.
  TDBGrid& grid = *form.DBGrid1;
  QCOMPARE(grid.geometry(), QRect(8, 96, 1008, 536));
  QCOMPARE(grid.font().family(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(grid.font().pixelSize(), 13);
  QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
  const QStringList titles{QStringLiteral("Código"), QStringLiteral("Ensaio"),
                           QStringLiteral("Especificação")};
  const int widths[] = {60, 240, 670};
  QCOMPARE(grid.model()->columnCount(), 3);
  for (int column = 0; column < 3; ++column) {
    QCOMPARE(grid.model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
    QCOMPARE(grid.columnWidth(column), widths[column]);
  }
  QCOMPARE(grid.model()->rowCount(), 2);
  QCOMPARE(grid.contextMenuPolicy(), Qt::CustomContextMenu);
  QCOMPARE(form.PopupMenu1->actions().size(), 1);
  QCOMPARE(form.UsarEspecificao1->text(), QStringLiteral("Usar Especificação"));
}

// The title is the file name cut at its first dot. An all-capitals name is turned into a capital
// followed by lowercase, so 'ESPECIFICACOES.EXE' gives 'Especificacoes'. Other names keep their
// case, so 'Lab.Tool.bin' gives 'Lab'. An empty path gives an empty title.
void tst_Form1::applicationTitleFromProgramFile_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("lower case") << "/usr/bin/especificacoes"
                              << "especificacoes";
  QTest::newRow("all capitals") << "/opt/lab/ESPECIFICACOES.EXE"
                                << "Especificacoes";
  QTest::newRow("cut at the first dot") << "/opt/Lab.Tool.bin"
                                        << "Lab";
  QTest::newRow("one letter") << "/x/Q"
                              << "Q";
  QTest::newRow("empty") << ""
                         << "";
}

void tst_Form1::applicationTitleFromProgramFile() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(applicationTitle(path), title);
}

// Each row gives the command-line argument, the statements start-up must send, the label text, and
// whether a product was found.
void tst_Form1::layoutAfterStartUp_data() {
  QTest::addColumn<QString>("argument");
  QTest::addColumn<QStringList>("statements");
  QTest::addColumn<QString>("label");
  QTest::addColumn<bool>("withProduct");
  QTest::newRow("no argument") << QString() << QStringList{kFullList} << QString() << false;
  QTest::newRow("known product") << "P1" << QStringList{kFullList, lookup("P1")}
                                 << "Tinta acrílica fosca" << true;
  QTest::newRow("unknown product")
      << "ZZ9" << QStringList{kFullList, lookup("ZZ9")} << QString() << false;
  // Only the first 15 characters of a 20-character argument are used. They match the product
  // 'ABCDEFGHIJKLMNO'.
  QTest::newRow("argument of 20 characters")
      << "ABCDEFGHIJKLMNOPQRST" << QStringList{kFullList, lookup("ABCDEFGHIJKLMNO")}
      << "Esmalte sintético" << true;
  // The 90-character product name is shown cut to its first 70 characters.
  QTest::newRow("product name of 90 characters")
      << "LONGO" << QStringList{kFullList, lookup("LONGO")} << kName90.left(70) << true;
  // The quote in the code is doubled in the lookup. No product matches, so no label is shown.
  QTest::newRow("quote in the code")
      << "P'1" << QStringList{kFullList, lookup("P''1")} << QString() << false;
}

// An unknown code is still looked up and still kept in CodigoProduto. Only a found product fills
// the name and shows the assignment button.
void tst_Form1::layoutAfterStartUp() {
  QFETCH(QString, argument);
  QFETCH(QStringList, statements);
  QFETCH(QString, label);
  QFETCH(bool, withProduct);
  ProgramFixture program(seed(), argument);
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();

  QCOMPARE(program.statements(), statements);
  QCOMPARE(CodigoProduto.text(), argument.left(15));
  QCOMPARE(NomeProduto.text(), label);
  QCOMPARE(form.NomeComponente->text(), label);
  QCOMPARE(form.BitBtn13->isHidden(), !withProduct);
  // Without a product, the grid moves up by 45 pixels, from 96 to 51. It also grows by the same
  // 45, from 536 to 581, to fill the freed band.
  QCOMPARE(form.DBGrid1->geometry(),
           withProduct ? QRect(8, 96, 1008, 536) : QRect(8, 51, 1008, 581));
  QVERIFY(program.dm().Especificacoes->active());
}

void tst_Form1::activationRunsAgainOnlyAfterOwnDialogs() {
  ProgramFixture program(seed(), QStringLiteral("P1"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  program.clearStatements();

  // Coming back from another program: nothing runs.
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&program.form(), &deactivate);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&program.form(), &activate);
  QCOMPARE(program.statements(), QStringList());

  // One of the program's own boxes closes: the product is looked up again, and a changed
  // name shows.
  program.database().execute(
      QStringLiteral("update COMPONEN set COMPONENTE = 'Tinta acrílica acetinada' where CODIGO = "
                     "'P1'"));
  // The answer is set before the box is shown, so the modal call returns without a user.
  program.dialogs().answer(QStringLiteral("OK"));
  ShowPlainMessage(QStringLiteral("Especificação incluída com sucesso."));
  QCOMPARE(program.dialogs().seen().size(), 1);
  QCOMPARE(program.statements(), QStringList{lookup("P1")});
  QCOMPARE(program.form().NomeComponente->text(), QStringLiteral("Tinta acrílica acetinada"));
}

// Locking disables the editing buttons, the exit button, the filter button and the grid.
// Assignment stays available from both the button and the menu. Unlocking enables the six again.
void tst_Form1::lockingAndUnlockingTheMainControls() {
  ProgramFixture program(seed(), QStringLiteral("P1"));
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  const QList<QWidget*> locked{form.BitBtn1, form.BitBtn2, form.BitBtn3,
                               form.BitBtn4, form.BitBtn7, form.DBGrid1};
  form.TravarBotoes();
  for (QWidget* control : locked)
    QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
  QVERIFY(form.BitBtn13->isEnabled());
  QVERIFY(form.UsarEspecificao1->isEnabled());
  form.LiberarBotoes();
  for (QWidget* control : locked)
    QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
}

// Each row says whether an edit is left pending, and the value the database should hold for code 2
// afterwards.
void tst_Form1::closingPostsPendingEdit_data() {
  QTest::addColumn<bool>("edited");
  QTest::addColumn<QString>("stored");
  QTest::newRow("pending edit") << true << "Entre 95 e 105 KU";
  QTest::newRow("nothing pending") << false << "Entre 90 e 100 KU";
}

void tst_Form1::closingPostsPendingEdit() {
  QFETCH(bool, edited);
  QFETCH(QString, stored);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  // The cursor goes to the last row, code 2, whose stored value is 'Entre 90 e 100 KU'.
  list.last();
  // "pH" sorts before "Viscosidade".
  QCOMPARE(list.fieldByName(QStringLiteral("ENSAIO")).asString(), QStringLiteral("Viscosidade"));
  if (edited) {
    list.edit();
    list.fieldByName(QStringLiteral("ESPECIFICACAO"))
        .setAsString(QStringLiteral("Entre 95 e 105 KU"));
  }
  program.clearStatements();
  // Closing is accepted, and it posts the unsaved edit without asking.
  QVERIFY(program.form().close());
  QCOMPARE(program.dialogs().seen().size(), 0);
  // Closing also shuts the data set.
  QVERIFY(!list.active());
  QCOMPARE(program.database().rows(
               QStringLiteral("select ESPECIFICACAO from ESPECIFICACOES where CODIGOESPEC = 2")),
           QList<QStringList>{{stored}});
  // Without a pending change nothing at all is sent.
  if (!edited)
    QCOMPARE(program.statements(), QStringList());
}

// Leaves an edit pending, then changes the same row directly in the database. The grid move that
// follows triggers the post.
void tst_Form1::gridMoveThatCannotPostIsReported() {
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  list.last();
  list.edit();
  list.fieldByName(QStringLiteral("ESPECIFICACAO"))
      .setAsString(QStringLiteral("Entre 95 e 105 KU"));
  // Another user changed the row meanwhile: the move posts, the write finds no row.
  program.database().execute(QStringLiteral(
      "update ESPECIFICACOES set ESPECIFICACAO = 'Entre 91 e 99 KU' where CODIGOESPEC = 2"));
  TDBGrid& grid = *program.form().DBGrid1;
  // Selecting row 0 moves the data set's cursor. That move posts the pending edit, which fails
  // because of the direct change.
  grid.setCurrentIndex(grid.model()->index(0, 0));
  // The database's own message is shown as is, in a box.
  QCOMPARE(program.dialogs().texts(),
           QStringList{QStringLiteral("Record not found or changed by another user")});
  // The change the database refused is dropped, not kept pending.
  QCOMPARE(list.changeCount(), 0);
}

// All three signals take the same route.
void tst_Form1::terminationSignalEndsAsSair_data() {
  QTest::addColumn<int>("signalNumber");
  QTest::newRow("SIGTERM") << SIGTERM;
  QTest::newRow("SIGINT") << SIGINT;
  QTest::newRow("SIGHUP") << SIGHUP;
}

// The database client installed its own handlers when the fixture attached; the program's,
// installed after that, decide: the edit left in the alter panel is stored and the window
// closes, while the process goes on.
void tst_Form1::terminationSignalEndsAsSair() {
  QFETCH(int, signalNumber);
  ProgramFixture program(seed());
  QVERIFY2(program.ok(), qPrintable(program.error()));
  TForm1& form = program.form();
  // This handler is installed after the fixture attached to the database, so it takes precedence
  // over the client's handlers. Its signal is tied to the same ending as the exit button.
  TerminationSignals terminationSignals;
  terminationSignals.install();
  QObject::connect(&terminationSignals, &TerminationSignals::received, &form,
                   [&form] { form.EndAsSair(); });
  dbx::TClientDataSet& list = *program.dm().Especificacoes;
  // Steps forward until code 2 is current, so the alter panel edits that row.
  while (list.fieldByName(QStringLiteral("CODIGOESPEC")).asInteger() != 2)
    list.next();
  form.BitBtn2->click();
  list.fieldByName(QStringLiteral("ESPECIFICACAO"))
      .setAsString(QStringLiteral("Entre 95 e 105 KU"));

  // raise returns 0 once the signal is delivered. The window hides only after the event loop
  // handles it, so QTRY_VERIFY polls.
  QCOMPARE(raise(signalNumber), 0);
  QTRY_VERIFY(!form.isVisible());
  QVERIFY(!list.active());
  QCOMPARE(program.dialogs().seen().size(), 0);
  QCOMPARE(program.database().rows(
               QStringLiteral("select ESPECIFICACAO from ESPECIFICACOES where CODIGOESPEC = 2")),
           QList<QStringList>{{"Entre 95 e 105 KU"}});
}

// Points the database setting at a file name in an empty temporary folder, so opening the database
// fails at start-up.
void tst_Form1::startUpFailsWhenTheDatabaseCannotBeOpened() {
  QTemporaryDir folder;
  const QString missing = folder.filePath(QStringLiteral("missing.fdb"));
  qputenv(dbx::kDatabaseEnvironmentVariable, missing.toLocal8Bit());
  DialogAnswerer answerer;
  // Start-up returns 1 and shows one box with the database error, including the file path.
  QCOMPARE(runEspecificacoes(*Application), 1);
  QCOMPARE(answerer.seen().size(), 1);
  const SeenDialog& shown = answerer.seen().first();
  QCOMPARE(shown.title, Application->Title());
  QVERIFY2(shown.text.contains(QStringLiteral("I/O error during \"open\" operation for file")),
           qPrintable(shown.text));
  QVERIFY2(shown.text.contains(missing), qPrintable(shown.text));
  // Neither global is left set when start-up fails.
  QCOMPARE(Form1, nullptr);
  QCOMPARE(DM, nullptr);
}

// Sends three kinds of escaping exception through the guarded slots and the event route. Each must
// become one OK box with the application title.
void tst_Form1::escapingExceptionsReachTheCentralHandler() {
  Thrower thrower;
  ThrowingReceiver receiver;
  DialogAnswerer answerer;
  // guardedSlot returns a callable, which is invoked at once. The exception is caught inside it,
  // so execution continues to the next line.
  guardedSlot(&thrower, &Thrower::throwDatabaseError)();
  guardedSlot(&thrower, &Thrower::throwInt)();
  QEvent event(QEvent::User);
  // The event's exception is caught before it can leave sendEvent, which then reports the event as
  // not handled.
  QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);

  // These are the texts for the three exceptions, in the order they were raised. The int exception
  // is named only by its type.
  const QStringList expected{QStringLiteral("Especificacoes: falhou"),
                             QStringLiteral("Exception of type int"),
                             QStringLiteral("evento com erro")};
  QCOMPARE(answerer.seen().size(), expected.size());
  for (int i = 0; i < expected.size(); ++i) {
    QCOMPARE(answerer.seen()[i].text, expected[i]);
    QCOMPARE(answerer.seen()[i].title, Application->Title());
    QCOMPARE(answerer.seen()[i].buttons, QStringList{QStringLiteral("OK")});
  }
}

APP_TEST_MAIN(tst_Form1)
#include "tst_form1.moc"
