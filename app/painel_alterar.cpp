/*
 * Opens the alter panel over the list and checks whether products use the current specification.
 * When they do, it shows a warning with those products; otherwise it puts the row straight into
 * edit mode. The layout and texts come from alterDesign, handed to UsagePanel, which owns the
 * widgets that the header's reference members alias. startEditing begins an edit, and saving or
 * cancelling goes back through UsagePanel.
 */
#include "painel_alterar.h"

#include <QLabel>
#include <QPushButton>

#include "dbx/client_data_set.h"
#include "dbx/sql_query.h"
#include "design_controls.h"
#include "slot_guard.h"
#include "tdbtext.h"
#include "tdm.h"
#include "tmemo.h"

namespace {

UsagePanelDesign alterDesign() {
  return {"PainelAlterar",
          "Panel1",
          "Bevel4",
          "Label8",
          "DBText1",
          "Label9",
          "DBText2",
          "BitBtn10",
          "Label10",
          "Label11",
          "Memo3",
          "BitBtn14",
          "PainelAlterarMesmo",
          "Label12",
          "DBMemo2",
          "DBEdit1",
          "Label13",
          "DBMemo1",
          "BitBtn11",
          "BitBtn12",
          QStringLiteral("Alterar Especificação"),
          QStringLiteral("A especificação acima não pode ser alterada porque"),
          QStringLiteral("Desejo alterar assim mesmo"),
          /*productListWidth=*/530,
          /*productListScrolls=*/false};
}

}  // namespace

TPainelAlterar::TPainelAlterar(TForm1& form) : UsagePanel(form, alterDesign()) {
  connect(BitBtn14, &QPushButton::clicked, this, guardedSlot(this, &TPainelAlterar::BitBtn14Click));
  connect(BitBtn11, &QPushButton::clicked, this, guardedSlot(this, &TPainelAlterar::BitBtn11Click));
  connect(BitBtn12, &QPushButton::clicked, this, guardedSlot(this, &TPainelAlterar::BitBtn12Click));
  connect(BitBtn10, &QPushButton::clicked, this, guardedSlot(this, &TPainelAlterar::BitBtn10Click));
}

void TPainelAlterar::hideRowDisplay() {
  design::setVisible({Label8, Label9, DBText1, DBText2, Bevel4, Label10, Label11, Memo3}, false);
}

void TPainelAlterar::BitBtn2Click() {
  if (!hasCurrentRow())
    return;
  // The panel is reused. An earlier opening may have left the editing area shown and the back and
  // proceed buttons hidden, so all of them are reset before checkUsage decides what to show.
  PainelAlterarMesmo->hide();
  hideRowDisplay();
  BitBtn10->show();
  openOverGrid();
  if (checkUsage()) {
    design::setVisible(
        {Label8, Label9, DBText1, DBText2, Bevel4, Label10, Label11, BitBtn14, Memo3, BitBtn10},
        true);
  } else {
    BitBtn14->hide();
    startEditing();
  }
  // SQLQuery1 is closed on both branches once checkUsage has run.
  DM->SQLQuery1->close();
}

void TPainelAlterar::BitBtn14Click() {
  hideRowDisplay();
  BitBtn14->hide();
  BitBtn10->hide();
  startEditing();
}

void TPainelAlterar::startEditing() {
  showEditArea();
  // edit puts the current Especificacoes row into edit state, which saveAndClose and
  // cancelAndClose then post or cancel.
  DM->Especificacoes->edit();
}
