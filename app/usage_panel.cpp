/*
 * Builds one child frame of the main window: a display of the current specification row, two
 * warning lines, a read-only product list, a proceed button and an editing area that starts
 * hidden. The flows run in a fixed order: openOverGrid locks the main buttons, checkUsage fills
 * the product list, and showEditArea reveals the editing boxes. saveAndClose or cancelAndClose
 * then ends the edit, and closePanel unlocks the buttons. The saveFailed_ flag is cleared on
 * opening, set by a rejected save and read by cancel. Every database access goes through the data
 * module DM.
 */
#include "usage_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "dbx/client_data_set.h"
#include "dbx/sql_query.h"
#include "design_controls.h"
#include "message_boxes.h"
#include "tdbmemo.h"
#include "tdbtext.h"
#include "tdm.h"
#include "tform1.h"

using design::Weight;

// Rectangles are {x, y, width, height} in pixels relative to the panel. The controls are created
// here but show no row until ConnectDataControls binds them.
UsagePanel::UsagePanel(TForm1& form, const UsagePanelDesign& design) : QFrame(&form), form_(form) {
  design::stylePanel(*this, design.panel, /*loweredInner=*/true);
  const QFont arial16 = design::font(QStringLiteral("Arial"), 16);
  const QFont arialBold16 = design::font(QStringLiteral("Arial"), 16, Weight::kBold);

  titleBar_ = design::titleBar(*this, design.titleBar, design.title, {8, 8, 993, 36},
                               design::font(QStringLiteral("Arial"), 13, Weight::kBold));
  bevel_ = design::bevel(*this, design.bevel, {40, 52, 809, 60});
  testLabel_ = design::label(*this, design.testLabel, QStringLiteral("Ensaio...............:"), 48,
                             58, arial16, design::kBlack);
  testText_ =
      design::control<TDBText>(*this, design.testText, {176, 58, 657, 21}, arial16, design::kBlack);
  specLabel_ = design::label(*this, design.specLabel, QStringLiteral("Especificação..:"), 48, 83,
                             arial16, design::kBlack);
  specText_ =
      design::control<TDBText>(*this, design.specText, {176, 83, 657, 21}, arial16, design::kBlack);
  backButton_ = design::button(*this, design.backButton, QStringLiteral("Voltar"),
                               {880, 56, 113, 52}, arialBold16, design::kRed);
  warning1_ =
      design::label(*this, design.warning1, design.warning1Text, 50, 123, arial16, design::kRed);
  // Both warnings and the product list start hidden. checkUsage only fills the list's text, so
  // showing these controls is left to the flows that call it.
  warning1_->hide();
  warning2_ = design::label(*this, design.warning2,
                            QStringLiteral("está sendo usada pelo(s) seguinte(s) produto(s):"), 50,
                            145, arial16, design::kRed);
  warning2_->hide();
  productList_ =
      design::control<TMemo>(*this, design.productList, {65, 176, design.productListWidth, 371},
                             design::font(QStringLiteral("Arial"), 19), design::kNavy);
  // Without a frame or background, and read-only, the list reads as plain text on the panel.
  productList_->setFrameStyle(QFrame::NoFrame);
  productList_->setBackgroundVisible(false);
  productList_->viewport()->setAutoFillBackground(false);
  productList_->setReadOnly(true);
  // The bar is either always shown or never shown, so the text area's width stays the same
  // whatever the list's length.
  productList_->setVerticalScrollBarPolicy(design.productListScrolls ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
  productList_->hide();
  proceedButton_ =
      design::button(*this, design.proceedButton, design.proceedText, {524, 127, 321, 33},
                     design::font(QStringLiteral("MS Sans Serif"), 13), design::kBlack);
  createEditArea(design);
}

void UsagePanel::createEditArea(const UsagePanelDesign& design) {
  // The area fills its own background, so once shown it hides the row display and warnings that
  // lie beneath it.
  editArea_ = new QFrame(this);
  editArea_->setObjectName(QString::fromLatin1(design.editArea));
  editArea_->setAutoFillBackground(true);
  editArea_->hide();
  QFrame& area = *editArea_;
  const QFont arial16 = design::font(QStringLiteral("Arial"), 16);
  const QFont courier16 = design::font(QStringLiteral("Courier"), 16);

  editTestLabel_ = design::label(area, design.editTestLabel, QStringLiteral("Ensaio:"), 64, 53,
                                 arial16, design::kBlack);
  testMemo_ =
      design::control<TDBMemo>(area, design.testMemo, {64, 78, 209, 74}, courier16, design::kBlack);
  testMemo_->setFrameStyle(QFrame::Box | QFrame::Plain);
  hiddenEdit_ = design::control<QLineEdit>(area, design.hiddenEdit, {312, 80, 457, 24}, arial16,
                                           design::kBlack);
  hiddenEdit_->hide();
  editSpecLabel_ = design::label(area, design.editSpecLabel, QStringLiteral("Especificação:"), 64,
                                 174, arial16, design::kBlack);
  specMemo_ = design::control<TDBMemo>(area, design.specMemo, {64, 201, 449, 105}, courier16,
                                       design::kNavy);
  specMemo_->setFrameStyle(QFrame::Box | QFrame::Plain);
  // Typing in the specification box stops at 250 characters.
  specMemo_->setMaxLength(250);
  saveButton_ =
      design::button(area, design.saveButton, QStringLiteral("Salvar"), {840, 24, 129, 65},
                     design::font(QStringLiteral("Arial"), 19, Weight::kBold), design::kNavy);
  cancelButton_ =
      design::button(area, design.cancelButton, QStringLiteral("Cancelar"), {840, 112, 129, 65},
                     design::font(QStringLiteral("Arial"), 16, Weight::kBold), design::kRed);
}

// The display labels and the editing memos are bound to the same two fields, so both always show
// the same row.
void UsagePanel::ConnectDataControls(dbx::TDataSource& DS_Espec) {
  testText_->setDataField(DS_Espec, QStringLiteral("ENSAIO"));
  specText_->setDataField(DS_Espec, QStringLiteral("ESPECIFICACAO"));
  testMemo_->setDataField(DS_Espec, QStringLiteral("ENSAIO"));
  specMemo_->setDataField(DS_Espec, QStringLiteral("ESPECIFICACAO"));
}

void UsagePanel::openOverGrid() {
  // Clearing the flag here means a refresh owed by an earlier session's failed save is not done
  // when this session is cancelled.
  saveFailed_ = false;
  setGeometry(9, 52, 1008, 581);
  show();
  form_.TravarBotoes();
}

bool UsagePanel::checkUsage() {
  dbx::TSQLQuery& query = *DM->SQLQuery1;
  // The statement can only be replaced on a closed query.
  query.close();
  try {
    query.setSQL(QStringLiteral("Select a.codigoespec, a.codigocomp, b.componente from ensaios a, "
                                "componen b where codigoespec=") +
                 currentCode() +
                 QStringLiteral(" and a.codigocomp=b.codigo order by b.componente"));
  } catch (...) {
    // After a build error the query is still opened with whatever SQL it holds.
    ShowPlainMessage(query.sql());
  }
  query.open();
  const QString componente = QStringLiteral("componente");
  // An empty product name on the first row, as when no row matches, returns false and leaves the
  // list with its earlier text.
  if (query.fieldByName(componente).asString().isEmpty())
    return false;
  QStringList lines;
  for (; !query.eof(); query.next()) {
    lines.append(QStringLiteral("- ") + query.fieldByName(componente).asString());
  }
  // For example, products "B" and "A" give the two lines "- A" and "- B", sorted by the query's
  // order.
  productList_->setText(lines.join(u'\n'));
  return true;
}

void UsagePanel::showEditArea() {
  editArea_->setGeometry(11, 51, 988, 518);
  editArea_->show();
}

void UsagePanel::saveAndClose() {
  dbx::TClientDataSet& list = *DM->Especificacoes;
  // Nothing was typed: the row is not being edited and there is nothing to post.
  if (list.state() != dbx::DataSetState::kEdit && list.state() != dbx::DataSetState::kInsert) {
    closePanel();
    return;
  }
  // The values are copied before posting because a rejected post drops the change from the list.
  QList<QVariant> typed;
  for (int i = 0; i < list.fieldCount(); ++i)
    typed.append(list.fieldValue(i));
  const int written = DM->WrittenApplies();
  try {
    list.post();
  } catch (...) {
    // An unchanged count of written applies means nothing reached the database. A higher count
    // means the write happened and only a later step failed.
    if (DM->WrittenApplies() == written) {
      // The database kept its values and the list dropped the change: the user's values go
      // back into the boxes, to be saved again or cancelled.
      saveFailed_ = true;
      // The row is put back into edit mode before the copied values are restored into it.
      list.edit();
      for (int i = 0; i < typed.size(); ++i)
        list.setFieldValue(i, typed[i]);
    } else {
      closePanel();
    }
    // In both cases the caller still receives the error.
    throw;
  }
  closePanel();
}

void UsagePanel::cancelAndClose() {
  try {
    DM->Especificacoes->cancel();
  } catch (...) {
    // Nothing to drop, or the list is closed: the panel closes all the same.
  }
  // The buttons are unlocked before the refresh, so a refresh error leaves the window usable.
  closePanel();
  // After a failed save the database may hold other values than the list fetched (another
  // user changed the row first): the list is read again.
  if (std::exchange(saveFailed_, false))
    DM->Especificacoes->refresh();
}

bool UsagePanel::hasCurrentRow() {
  return DM->Especificacoes->recordCount() > 0;
}

void UsagePanel::closePanel() {
  // The buttons are unlocked first, so the grid is usable again once the panel is hidden.
  form_.LiberarBotoes();
  hide();
}

QString UsagePanel::currentCode() {
  return DM->Especificacoes->fieldByName(QStringLiteral("CODIGOESPEC")).asString();
}
