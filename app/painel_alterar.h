// The alter panel: warns about products that use the specification, then edits it.
#ifndef APP_PAINEL_ALTERAR_H_
#define APP_PAINEL_ALTERAR_H_

#include "usage_panel.h"

// `PainelAlterar` with its editing area `PainelAlterarMesmo`.
class TPainelAlterar : public UsagePanel {
  Q_OBJECT

 public:
  explicit TPainelAlterar(TForm1& form);

  // "Alterar" of the main window: opens the panel; editing starts at once when no product
  // uses the row, otherwise the products are listed under the warning. Does nothing on an
  // empty list.
  void BitBtn2Click();
  // "Desejo alterar assim mesmo": editing despite the warning.
  void BitBtn14Click();
  // "Salvar" / "Cancelar": post or cancel the edit and close (see UsagePanel).
  void BitBtn11Click() { saveAndClose(); }
  void BitBtn12Click() { cancelAndClose(); }
  // "Voltar": close; the edit is neither posted nor cancelled.
  void BitBtn10Click() { closePanel(); }

  QLabel*& Panel1 = titleBar_;
  QFrame*& Bevel4 = bevel_;
  QLabel*& Label8 = testLabel_;
  TDBText*& DBText1 = testText_;
  QLabel*& Label9 = specLabel_;
  TDBText*& DBText2 = specText_;
  QPushButton*& BitBtn10 = backButton_;
  QLabel*& Label10 = warning1_;
  QLabel*& Label11 = warning2_;
  TMemo*& Memo3 = productList_;
  QPushButton*& BitBtn14 = proceedButton_;
  QFrame*& PainelAlterarMesmo = editArea_;
  QLabel*& Label12 = editTestLabel_;
  TDBMemo*& DBMemo2 = testMemo_;
  QLineEdit*& DBEdit1 = hiddenEdit_;
  QLabel*& Label13 = editSpecLabel_;
  TDBMemo*& DBMemo1 = specMemo_;
  QPushButton*& BitBtn11 = saveButton_;
  QPushButton*& BitBtn12 = cancelButton_;

 private:
  // Hides the row display and the warning: what the editing area replaces.
  void hideRowDisplay();
  void startEditing();
};

#endif  // APP_PAINEL_ALTERAR_H_
