/*
 * Builds the include panel and its nested confirmation panel at fixed positions, both hidden at
 * first. Salvar copies the chosen test and the specification text into the read-only preview, and
 * Corrigir hides the preview again. OK inserts through DM->Especificacoes and then closes both
 * panels. Cancelar and a completed insert both call LiberarBotoes on the form before hiding. The
 * test name comes from chosenTestName, so a typed name wins over the list box.
 */
#include "painel_incluir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dbx/client_data_set.h"
#include "design_controls.h"
#include "slot_guard.h"
#include "tdm.h"
#include "test_list_box.h"
#include "tform1.h"
#include "tmemo.h"

using design::Weight;

TPainelIncluir::TPainelIncluir(TForm1& form) : QFrame(&form), form_(form) {
  design::stylePanel(*this, "PainelIncluir", /*loweredInner=*/true);

  const QFont arial16 = design::font(QStringLiteral("Arial"), 16);
  const QFont arialBold16 = design::font(QStringLiteral("Arial"), 16, Weight::kBold);
  const QFont courier16 = design::font(QStringLiteral("Courier"), 16);

  Panel2 = design::titleBar(*this, "Panel2", QStringLiteral("Incluir nova Especificação"),
                            {5, 6, 886, 33},
                            design::font(QStringLiteral("Arial Black"), 16, Weight::kBold));
  Bevel1 = design::bevel(*this, "Bevel1", {32, 54, 649, 203});
  Label1 = design::label(*this, "Label1", QStringLiteral("Selecione um dos Ensaios já existentes "),
                         64, 64, arial16, design::kNavy);
  ComboBox1 = newTestListBox(*this, "ComboBox1", {64, 90, 585, 27});
  Label2 = design::label(*this, "Label2", QStringLiteral("Ou inclua um novo Ensaio"), 64, 134,
                         arial16, design::kNavy);
  Ensaio = design::control<TMemo>(*this, "Ensaio", {66, 158, 209, 74}, courier16, design::kBlack);
  Bevel2 = design::bevel(*this, "Bevel2", {32, 275, 649, 148});
  Label3 = design::label(*this, "Label3", QStringLiteral("Especificação"), 64, 284, arial16,
                         design::kNavy);
  Memo1 = design::control<TMemo>(*this, "Memo1", {64, 306, 449, 100}, courier16, design::kNavy);
  // Memo1 gets a limit of 250, while the preview Memo2 gets none, so the preview shows whatever
  // Memo1 holds.
  Memo1->setMaxLength(250);
  BitBtn5 = design::button(*this, "BitBtn5", QStringLiteral("Salvar"), {712, 56, 161, 49},
                           arialBold16, design::kNavy);
  BitBtn6 = design::button(*this, "BitBtn6", QStringLiteral("Cancelar"), {712, 120, 161, 49},
                           arialBold16, design::kRed);
  Ensaio_ =
      design::control<QLineEdit>(*this, "Ensaio_", {32, 416, 577, 27}, arial16, design::kBlack);
  Ensaio_->hide();
  // Must run before the connections below, because BitBtn8 and BitBtn9 are created there;
  // connecting earlier would use unset pointers.
  createConfirmationPanel();

  connect(BitBtn5, &QPushButton::clicked, this, guardedSlot(this, &TPainelIncluir::BitBtn5Click));
  connect(BitBtn6, &QPushButton::clicked, this, guardedSlot(this, &TPainelIncluir::BitBtn6Click));
  connect(BitBtn8, &QPushButton::clicked, this, guardedSlot(this, &TPainelIncluir::BitBtn8Click));
  connect(BitBtn9, &QPushButton::clicked, this, guardedSlot(this, &TPainelIncluir::BitBtn9Click));
}

void TPainelIncluir::createConfirmationPanel() {
  // design::panel makes it a hidden child of this panel, so it moves and hides along with it.
  PainelConfirmar = design::panel(*this, "PainelConfirmar", /*loweredInner=*/false);
  QFrame& panel = *PainelConfirmar;
  const QFont arial16 = design::font(QStringLiteral("Arial"), 16);
  const QFont arialBold16 = design::font(QStringLiteral("Arial"), 16, Weight::kBold);

  Bevel3 = design::bevel(panel, "Bevel3", {8, 8, 825, 41});
  Label5 = design::label(panel, "Label5",
                         QStringLiteral("Favor conferir antes de confirmar a inclusão"), 32, 13,
                         design::font(QStringLiteral("Arial"), 21, Weight::kBold), design::kNavy);
  Label6 =
      design::label(panel, "Label6", QStringLiteral("Ensaio"), 32, 72, arialBold16, design::kBlack);
  // Read only, and without a length limit: the preview shows the name whole.
  Edit1 = design::control<QLineEdit>(panel, "Edit1", {32, 96, 617, 26}, arial16, design::kBlack);
  Edit1->setReadOnly(true);
  Label7 = design::label(panel, "Label7", QStringLiteral("Especificação"), 32, 140, arialBold16,
                         design::kBlack);
  Memo2 = design::control<TMemo>(panel, "Memo2", {32, 164, 617, 89}, arial16, design::kBlack);
  Memo2->setReadOnly(true);
  BitBtn8 =
      design::button(panel, "BitBtn8", QStringLiteral("OK"), {696, 80, 105, 81},
                     design::font(QStringLiteral("Arial Black"), 24, Weight::kBold), design::kNavy);
  BitBtn9 = design::button(panel, "BitBtn9", QStringLiteral("Corrigir"), {696, 184, 105, 65},
                           arialBold16, design::kRed);
}

QString TPainelIncluir::chosenTestName() const {
  const QString typed = Ensaio->text();
  // Any non-empty text counts. With Ensaio empty and ComboBox1 showing Tração, the result is
  // Tração, but a single typed space gives a space.
  return typed.isEmpty() ? ComboBox1->currentText() : typed;
}

void TPainelIncluir::BitBtn5Click() {
  // Placed anew on every opening, over the entry area and covering the Salvar and Cancelar buttons
  // while it is shown.
  PainelConfirmar->setGeometry(32, 54, 841, 309);
  Edit1->setText(chosenTestName());
  // The preview is a copy taken now; edits made after Corrigir are copied again on the next
  // Salvar.
  Memo2->setText(Memo1->text());
  PainelConfirmar->show();
}

void TPainelIncluir::BitBtn9Click() {
  PainelConfirmar->hide();
}

void TPainelIncluir::BitBtn6Click() {
  form_.LiberarBotoes();
  hide();
}

void TPainelIncluir::BitBtn8Click() {
  // The count of applies written so far tells the catch below whether insert stored the row. For
  // example, 3 before and 4 in the catch means the row was stored and the re-read failed; still 3
  // means the row was refused.
  const int written = DM->WrittenApplies();
  try {
    DM->Especificacoes->insert();
  } catch (...) {
    // A stored row closes the panels even when the re-read failed: "OK" again would store
    // it a second time. A row the database refused has left the list already.
    if (DM->WrittenApplies() != written)
      closePanels();
    throw;
  }
  closePanels();
}

void TPainelIncluir::closePanels() {
  form_.LiberarBotoes();
  PainelConfirmar->hide();
  // PainelConfirmar is hidden explicitly because a child hidden only through its parent would
  // appear again, still open, the next time Incluir shows this panel.
  hide();
}
