/*
 * Opens the delete panel over the list and checks the current specification's usage. When products
 * use it, they are listed; otherwise the row is shown in the editing area and the user is asked at
 * once. Deletion runs two direct statements on SQLConnection1 and then re-reads Especificacoes, so
 * the removed row leaves the list. Unlike in the alter panel, the row display stays visible
 * throughout.
 */
#include "painel_excluir.h"

#include <QLabel>
#include <QPushButton>

#include "dbx/client_data_set.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_query.h"
#include "design_controls.h"
#include "message_boxes.h"
#include "slot_guard.h"
#include "tdm.h"
#include "tform1.h"
#include "tmemo.h"

namespace {

UsagePanelDesign deleteDesign() {
  return {"PainelExcluir",
          "Panel5",
          "Bevel5",
          "Label14",
          "DBText3",
          "Label15",
          "DBText4",
          "BitBtn15",
          "Label16",
          "Label17",
          "Memo4",
          "BitBtn18",
          "PainelExcluirMesmo",
          "Label18",
          "DBMemo3",
          "DBEdit2",
          "Label19",
          "DBMemo4",
          "BitBtn16",
          "BitBtn17",
          QStringLiteral("Excluir Especificação"),
          QStringLiteral("A especificação acima não pode ser excluída porque"),
          QStringLiteral("Desejo excluir assim mesmo"),
          /*productListWidth=*/776,
          /*productListScrolls=*/true};
}

}  // namespace

TPainelExcluir::TPainelExcluir(TForm1& form) : UsagePanel(form, deleteDesign()) {
  connect(BitBtn18, &QPushButton::clicked, this, guardedSlot(this, &TPainelExcluir::BitBtn18Click));
  connect(BitBtn15, &QPushButton::clicked, this, guardedSlot(this, &TPainelExcluir::BitBtn15Click));
  connect(BitBtn16, &QPushButton::clicked, this, guardedSlot(this, &TPainelExcluir::BitBtn16Click));
  connect(BitBtn17, &QPushButton::clicked, this, guardedSlot(this, &TPainelExcluir::BitBtn17Click));
}

void TPainelExcluir::BitBtn3Click() {
  if (!hasCurrentRow())
    return;
  // Resets what an earlier opening left behind: the editing area hidden and the back button shown.
  PainelExcluirMesmo->hide();
  BitBtn15->show();
  openOverGrid();
  if (checkUsage()) {
    design::setVisible({Label16, Label17, BitBtn18, Memo4, BitBtn15}, true);
  } else {
    BitBtn18->hide();
    showEditArea();
    confirmAndDelete();
  }
  // Closed on both branches, after any deletion in the else branch.
  DM->SQLQuery1->close();
}

void TPainelExcluir::BitBtn18Click() {
  confirmAndDelete();
}

void TPainelExcluir::confirmAndDelete() {
  // On No nothing is deleted and the panel stays as it is.
  if (!Confirm(QStringLiteral("Confirma exclusão da especificação corrente?")))
    return;
  // The code is read before the deletes, while the current row still exists.
  const QString code = currentCode();
  // ENSAIOS rows go first, so if the second statement fails, no ENSAIOS row is left pointing at a
  // removed specification.
  DM->SQLConnection1->executeDirect(QStringLiteral("Delete from ENSAIOS where CODIGOESPEC = ") +
                                    code);
  DM->SQLConnection1->executeDirect(
      QStringLiteral("Delete from ESPECIFICACOES where CODIGOESPEC = ") + code);
  hide();
  // Closing and reopening fetches the list again, now without the deleted row.
  DM->Especificacoes->close();
  DM->Especificacoes->open();
  form_.LiberarBotoes();
}
