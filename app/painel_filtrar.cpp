#include "painel_filtrar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dbx/client_data_set.h"
#include "dbx/sql_data_set.h"
#include "dbx/sql_text.h"
#include "design_controls.h"
#include "slot_guard.h"
#include "tdm.h"
#include "test_list_box.h"
#include "tform1.h"

namespace {

// These captions are both set and compared in BitBtn7Click and AplicarFiltro, so the texts must
// stay identical.
const QString kFiltrar = QStringLiteral("Filtrar");
const QString kVerTodos = QStringLiteral("Ver todos");

}  // namespace

TPainelFiltrar::TPainelFiltrar(TForm1& form) : QFrame(&form), form_(form) {
  using design::font;
  design::stylePanel(*this, "PainelFiltrar", /*loweredInner=*/true);
  Panel3 = design::titleBar(*this, "Panel3", QStringLiteral("Filtrar Ensaio"), {5, 6, 832, 33},
                            font(QStringLiteral("Arial Black"), 16, design::Weight::kBold));
  Label4 = design::label(*this, "Label4", QStringLiteral("Selecione o Ensaio desejado"), 64, 64,
                         font(QStringLiteral("Arial"), 16), design::kNavy);
  ComboBox2 = newTestListBox(*this, "ComboBox2", {64, 90, 705, 27});

  // Enter reaches the list box, which hands it on to its text line directly: both are watched.
  ComboBox2->installEventFilter(this);
  ComboBox2->lineEdit()->installEventFilter(this);
  // Both signals come from the user only: typing into the text, or picking an entry.
  connect(ComboBox2->lineEdit(), &QLineEdit::textEdited, this,
          guardedSlot(this, &TPainelFiltrar::ComboBox2Change));
  connect(ComboBox2, &QComboBox::activated, this,
          guardedSlot(this, &TPainelFiltrar::ComboBox2Change));
}

void TPainelFiltrar::BitBtn7Click() {
  if (form_.BitBtn7->text() == kVerTodos) {
    reopenList(kSpecificationListSql);
    form_.LiberarBotoes();
    form_.BitBtn7->setText(kFiltrar);
    return;
  }
  form_.PreencherEnsaios(QStringLiteral("ComboBox2"));
  setGeometry(32, 104, 841, 177);
  show();
  ComboBox2->setFocus();
  // As on entering the box with the keyboard: the first key typed replaces the whole text.
  ComboBox2->lineEdit()->selectAll();
  // TravarBotoes here is paired with the LiberarBotoes call in AplicarFiltro.
  form_.TravarBotoes();
}

void TPainelFiltrar::AplicarFiltro(const QString& test) {
  // dbx::quotedSqlText processes the value before it goes between the single quotes, and the
  // comparison is an exact match.
  reopenList(QStringLiteral("select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES "
                            "where ENSAIO = '") +
             dbx::quotedSqlText(test) + QStringLiteral("'"));
  // Reached only when the reopen succeeded, so a failed filter keeps the buttons locked and the
  // caption Filtrar.
  form_.LiberarBotoes();
  form_.BitBtn7->setText(kVerTodos);
  hide();
}

void TPainelFiltrar::ComboBox2Change() {
  // textEdited fires on every keystroke. Typing the first letter p of a longer test name therefore
  // filters on ENSAIO = 'p' and closes the panel at once.
  AplicarFiltro(ComboBox2->currentText());
}

void TPainelFiltrar::reopenList(const QString& sql) {
  DM->Especificacoes->close();
  // The statement changes while the list is closed, and open then runs the new one.
  DM->SQLDS_Espec->setCommandText(sql);
  DM->Especificacoes->open();
}

bool TPainelFiltrar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress)
    return QFrame::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter)
    return QFrame::eventFilter(watched, event);
  // The slot is called through guardedSlot, just as the signal connections call it. Returning true
  // stops the key from reaching the box or its text line.
  guardedSlot(this, &TPainelFiltrar::ComboBox2Change)();
  return true;
}
