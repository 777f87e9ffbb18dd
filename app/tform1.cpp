/*
 * Builds the main window in its designed absolute positions: the action buttons, the product name
 * label, the grid over the specification list, a context menu on the grid and four panels. Every
 * button and the menu item run through guardedSlot, so an error ends in the central message box.
 * On the first show, the window is centred and `FormActivate` opens the list and reads the product
 * code from argument 1. It then picks the layout with a product (name label, Usar Especificação
 * button, shorter grid) or the one without. Usar Especificação links the selected specification to
 * that product in ENSAIOS. Closing the window posts any open change and closes the list.
 */
#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "app_globals.h"
#include "dbx/client_data_set.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_query.h"
#include "dbx/sql_text.h"
#include "design_controls.h"
#include "message_boxes.h"
#include "painel_alterar.h"
#include "painel_excluir.h"
#include "painel_filtrar.h"
#include "painel_incluir.h"
#include "slot_guard.h"
#include "tapplication.h"
#include "tdbgrid.h"
#include "tdm.h"
#include "tmemo.h"

TForm1* Form1 = nullptr;

namespace {

// The outer size of the window, frame included, which placeOnScreen keeps.
constexpr QSize kOuterSize{1035, 672};
// With a product, the grid starts below the name label. Without one, it starts 45 pixels higher
// and is 45 taller, so both bands end at 632.
constexpr int kGridTopWithProduct = 96;
constexpr int kGridHeightWithProduct = 536;
constexpr int kGridTopWithoutProduct = 51;
constexpr int kGridHeightWithoutProduct = 581;

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  using design::font;
  using design::Weight;
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tabela de Especificações para Controle de Qualidade"));
  setFont(font(QStringLiteral("MS Sans Serif"), 11));
  design::setBackground(*this, palette().color(QPalette::Button));
  resize(kOuterSize);

  const QFont buttonFont = font(QStringLiteral("Arial"), 16, Weight::kBold);
  BitBtn1 = design::button(*this, "BitBtn1", QStringLiteral("Incluir"), {11, 11, 131, 36},
                           buttonFont, design::kGreen);
  BitBtn2 = design::button(*this, "BitBtn2", QStringLiteral("Alterar"), {149, 11, 131, 36},
                           buttonFont, design::kPurple);
  BitBtn3 = design::button(*this, "BitBtn3", QStringLiteral("Excluir"), {288, 11, 131, 36},
                           buttonFont, design::kBlack);
  BitBtn7 = design::button(*this, "BitBtn7", QStringLiteral("Filtrar"), {427, 11, 131, 36},
                           buttonFont, design::kRed);
  BitBtn13 =
      design::button(*this, "BitBtn13", QStringLiteral("Usar Especificação"), {584, 11, 244, 36},
                     font(QStringLiteral("Arial"), 19, Weight::kBold), design::kNavy);
  BitBtn4 = design::button(*this, "BitBtn4", QStringLiteral("Sair"), {868, 11, 143, 36}, buttonFont,
                           design::kRed);

  NomeComponente =
      design::control<QLabel>(*this, "NomeComponente", {16, 58, 813, 25},
                              font(QStringLiteral("Arial"), 21, Weight::kBold), design::kNavy);

  // Only the columns are set here. The data source is attached later through ConnectDataControls,
  // once DM exists.
  DBGrid1 = new TDBGrid(this);
  design::place(*DBGrid1, "DBGrid1", {8, kGridTopWithProduct, 1008, kGridHeightWithProduct},
                font(QStringLiteral("MS Sans Serif"), 13), design::kBlack);
  DBGrid1->horizontalHeader()->setFont(font(QStringLiteral("MS Sans Serif"), 13));
  DBGrid1->addColumn(QStringLiteral("CODIGOESPEC"), QStringLiteral("Código"), 60);
  DBGrid1->addColumn(QStringLiteral("ENSAIO"), QStringLiteral("Ensaio"), 240);
  DBGrid1->addColumn(QStringLiteral("ESPECIFICACAO"), QStringLiteral("Especificação"), 670);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  UsarEspecificao1 = PopupMenu1->addAction(QStringLiteral("Usar Especificação"));
  UsarEspecificao1->setObjectName(QStringLiteral("UsarEspecificao1"));
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(position));
  });

  // Created after the permanent controls, so a shown panel lies above the grid.
  PainelIncluir = new TPainelIncluir(*this);
  PainelAlterar = new TPainelAlterar(*this);
  PainelExcluir = new TPainelExcluir(*this);
  PainelFiltrar = new TPainelFiltrar(*this);

  // BitBtn2, BitBtn3 and BitBtn7 go straight to their panels' handlers, with the panel as the
  // context object, so each connection ends with its panel.
  connect(BitBtn1, &QPushButton::clicked, this, guardedSlot(this, &TForm1::BitBtn1Click));
  connect(BitBtn2, &QPushButton::clicked, PainelAlterar,
          guardedSlot(PainelAlterar, &TPainelAlterar::BitBtn2Click));
  connect(BitBtn3, &QPushButton::clicked, PainelExcluir,
          guardedSlot(PainelExcluir, &TPainelExcluir::BitBtn3Click));
  connect(BitBtn7, &QPushButton::clicked, PainelFiltrar,
          guardedSlot(PainelFiltrar, &TPainelFiltrar::BitBtn7Click));
  connect(BitBtn13, &QPushButton::clicked, this, guardedSlot(this, &TForm1::BitBtn13Click));
  connect(BitBtn4, &QPushButton::clicked, this, guardedSlot(this, &TForm1::BitBtn4Click));
  connect(UsarEspecificao1, &QAction::triggered, this,
          guardedSlot(this, &TForm1::UsarEspecificao1Click));
  // The application object must exist before the window is built, since its signal is connected
  // here.
  connect(Application, &TApplication::OwnDialogClosed, this,
          guardedSlot(this, &TForm1::ownDialogClosed));
  Form1 = this;
}

TForm1::~TForm1() {
  if (Form1 == this)
    Form1 = nullptr;
}

void TForm1::ConnectDataControls(dbx::TDataSource& DS_Espec) {
  DBGrid1->setDataSource(DS_Espec);
  PainelAlterar->ConnectDataControls(DS_Espec);
  PainelExcluir->ConnectDataControls(DS_Espec);
}

// BitBtn13 and the context menu are not in this set; locking leaves them as they are.
std::array<QWidget*, 6> TForm1::lockableControls() const {
  return {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn7, DBGrid1};
}

void TForm1::TravarBotoes() {
  for (QWidget* control : lockableControls())
    control->setEnabled(false);
}

void TForm1::LiberarBotoes() {
  for (QWidget* control : lockableControls())
    control->setEnabled(true);
}

void TForm1::LayoutComProduto() {
  setGridBand(kGridTopWithProduct, kGridHeightWithProduct);
  // Both layouts show NomeProduto, which is empty when no product was found.
  NomeComponente->setText(NomeProduto);
  BitBtn13->show();
}

void TForm1::LayoutSemProduto() {
  setGridBand(kGridTopWithoutProduct, kGridHeightWithoutProduct);
  NomeComponente->setText(NomeProduto);
  BitBtn13->hide();
}

void TForm1::setGridBand(int top, int height) {
  // Only the top and the height change; the left edge and the width stay as designed.
  DBGrid1->setGeometry(DBGrid1->x(), top, DBGrid1->width(), height);
}

// Fills the named drop-down list with the distinct test names in name order. For "ComboBox1", the
// edit text becomes the first name the query returns. For "ComboBox2", it becomes the test of the
// current record. Any other name only runs and closes the query.
void TForm1::PreencherEnsaios(const QString& listName) {
  dbx::TSQLQuery& query = *DM->SQLQuery1;
  query.close();
  query.setSQL(
      QStringLiteral("Select distinct(ENSAIO) as NOMEENSAIO from ESPECIFICACOES order by ENSAIO"));
  query.open();
  QComboBox* list = nullptr;
  QString text;
  if (listName == QLatin1String("ComboBox1")) {
    list = PainelIncluir->ComboBox1;
    // The first name is read here, while the query is still on its first row, before the loop
    // below walks past it.
    text = query.fieldByName(QStringLiteral("NOMEENSAIO")).asString();
  } else if (listName == QLatin1String("ComboBox2")) {
    list = PainelFiltrar->ComboBox2;
    text = currentTestName();
  }
  if (list != nullptr) {
    QStringList names;
    for (; !query.eof(); query.next()) {
      names.append(query.fieldByName(QStringLiteral("NOMEENSAIO")).asString());
    }
    // Entries first: adding to an empty list would replace its text with the first entry.
    list->clear();
    list->addItems(names);
    list->setEditText(text);
  }
  query.close();
}

void TForm1::BitBtn1Click() {
  PreencherEnsaios(QStringLiteral("ComboBox1"));
  PainelIncluir->Ensaio->clear();
  PainelIncluir->Memo1->clear();
  // Replaces the first name set by PreencherEnsaios with the test of the selected record, so a new
  // specification starts under the same test.
  PainelIncluir->ComboBox1->setEditText(currentTestName());
  PainelIncluir->setGeometry(48, 64, 897, 433);
  PainelIncluir->show();
  TravarBotoes();
}

void TForm1::BitBtn13Click() {
  // The code of the selected record is used as text, both in the lookup and in the insert.
  const QString code = DM->Especificacoes->fieldByName(QStringLiteral("CODIGOESPEC")).asString();
  dbx::TSQLQuery& query = *DM->SQLQuery1;
  query.close();
  query.setSQL(QStringLiteral("Select CODIGOCOMP, CODIGOESPEC from ENSAIOS where CODIGOCOMP = '") +
               dbx::quotedSqlText(CodigoProduto) + QStringLiteral("' and CODIGOESPEC = '") + code +
               QStringLiteral("'"));
  query.open();
  // A link counts as present only when the row read has both the product's code and this
  // specification's code; otherwise the insert goes ahead.
  if (query.fieldByName(QStringLiteral("CODIGOCOMP")).asString() == CodigoProduto.text() &&
      query.fieldByName(QStringLiteral("CODIGOESPEC")).asString() == code) {
    ShowPlainMessage(QStringLiteral("AVISO\rA especificação \"") + code +
                     QStringLiteral("\" já está associada ao produto \"") + NomeProduto.text() +
                     QStringLiteral("\""));
    query.close();
    return;
  }
  query.close();
  // A failed insert ends in this message, not in the central handler, so the database's own text
  // is not shown.
  try {
    DM->SQLConnection1->executeDirect(
        QStringLiteral("Insert into ENSAIOS (CODIGOCOMP, CODIGOESPEC) values ('") +
        dbx::quotedSqlText(CodigoProduto) + QStringLiteral("', ") + code + QStringLiteral(")"));
    ShowPlainMessage(QStringLiteral("Especificação incluída com sucesso."));
  } catch (...) {
    ShowPlainMessage(QStringLiteral("ERRO:\rNão foi possível atribuir a especificação \"") + code +
                     QStringLiteral("\" ao produto \"") + NomeProduto.text() +
                     QStringLiteral("\""));
  }
}

void TForm1::UsarEspecificao1Click() {
  // The menu item acts only in the product layout, where BitBtn13 is shown.
  if (BitBtn13->isHidden())
    return;
  BitBtn13Click();
}

QString TForm1::currentTestName() {
  return DM->Especificacoes->fieldByName(QStringLiteral("ENSAIO")).asString();
}

void TForm1::FormActivate() {
  // This runs on the first show and again after each of the program's own dialogs closes. The
  // product is cleared and read anew each time, so no name from an earlier pass remains.
  CodigoProduto.clear();
  NomeProduto.clear();
  DM->Especificacoes->open();
  CodigoProduto = Application->ParamStr(1);
  if (CodigoProduto.isEmpty()) {
    LayoutSemProduto();
    return;
  }
  DM->SQLQuery1->setSQL(QStringLiteral("Select COMPONENTE from COMPONEN where CODIGO = '") +
                        dbx::quotedSqlText(CodigoProduto) + QStringLiteral("'"));
  DM->SQLQuery1->open();
  // An unknown code gives an empty name, and with it the layout without a product; CodigoProduto
  // keeps the argument.
  NomeProduto = DM->SQLQuery1->fieldByName(QStringLiteral("COMPONENTE")).asString();
  DM->SQLQuery1->close();
  if (!NomeProduto.isEmpty()) {
    LayoutComProduto();
  } else {
    LayoutSemProduto();
  }
}

void TForm1::FormClose() {
  // Both free queries are closed before the list is posted and closed, so none is left open when
  // the window goes.
  DM->SQLQuery1->close();
  DM->SQLQuery2->close();
  try {
    DM->Especificacoes->post();
  } catch (...) {
    // Nothing may be pending: the post only writes a change left open in a panel.
  }
  DM->Especificacoes->close();
}

void TForm1::BitBtn4Click() {
  // close() leads to closeEvent, so Sair goes through FormClose just as a close from the window
  // system does.
  close();
}

void TForm1::EndAsSair() {
  // A box that refuses to close ends the loop: the window closes beneath it all the same.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    // Each pass closes the topmost modal box, so nested boxes close from the top down.
    if (!modal->close())
      break;
  }
  // The last window closing ends the message loop with 0.
  close();
}

void TForm1::ownDialogClosed() {
  // Only a shown window gets the focus back.
  if (isVisible())
    FormActivate();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent arrives with every show, for example after restoring a minimised window. Placement
  // and FormActivate run only on the first one.
  if (shown_)
    return;
  shown_ = true;
  placeOnScreen();
  // An event handler is not a connected slot, so the guard is applied by hand. A database error in
  // FormActivate then ends in the central message box, and the show completes.
  guardedSlot(this, &TForm1::FormActivate)();
}

void TForm1::placeOnScreen() {
  // The designed size is the outer one: whatever frame the window system adds is taken off.
  const QSize frame = frameGeometry().size() - size();
  resize(kOuterSize - frame);
  // The window's own screen is used, else the primary one. With neither, the window stays where
  // the system put it.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  QRect outer(QPoint(), kOuterSize);
  // The outer rectangle is centred in the screen's available area, which leaves out panels and
  // docks.
  outer.moveCenter(screen->availableGeometry().center());
  move(outer.topLeft());
}

void TForm1::closeEvent(QCloseEvent* event) {
  guardedSlot(this, &TForm1::FormClose)();
  // The close is accepted even when FormClose raised, because the guard has already shown that
  // error.
  event->accept();
}
