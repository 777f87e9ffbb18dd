// The delete panel: warns about products that use the specification, asks, and deletes it
// together with its links.
#ifndef APP_PAINEL_EXCLUIR_H_
#define APP_PAINEL_EXCLUIR_H_

#include "usage_panel.h"

// `PainelExcluir` with its editing area `PainelExcluirMesmo`. Its row display is always
// visible.
class TPainelExcluir : public UsagePanel {
  Q_OBJECT

 public:
  explicit TPainelExcluir(TForm1& form);

  // "Excluir" of the main window: opens the panel; when no product uses the row, shows it in
  // the editing area and asks at once, otherwise lists the products under the warning. Does
  // nothing on an empty list.
  void BitBtn3Click();
  // "Desejo excluir assim mesmo": asks, and deletes on "Yes".
  void BitBtn18Click();
  // "Voltar": close.
  void BitBtn15Click() { closePanel(); }
  // "Salvar" / "Cancelar": post or cancel an edit typed here and close (see UsagePanel).
  void BitBtn16Click() { saveAndClose(); }
  void BitBtn17Click() { cancelAndClose(); }

  QLabel*& Panel5 = titleBar_;
  QFrame*& Bevel5 = bevel_;
  QLabel*& Label14 = testLabel_;
  TDBText*& DBText3 = testText_;
  QLabel*& Label15 = specLabel_;
  TDBText*& DBText4 = specText_;
  QPushButton*& BitBtn15 = backButton_;
  QLabel*& Label16 = warning1_;
  QLabel*& Label17 = warning2_;
  TMemo*& Memo4 = productList_;
  QPushButton*& BitBtn18 = proceedButton_;
  QFrame*& PainelExcluirMesmo = editArea_;
  QLabel*& Label18 = editTestLabel_;
  TDBMemo*& DBMemo3 = testMemo_;
  QLineEdit*& DBEdit2 = hiddenEdit_;
  QLabel*& Label19 = editSpecLabel_;
  TDBMemo*& DBMemo4 = specMemo_;
  QPushButton*& BitBtn16 = saveButton_;
  QPushButton*& BitBtn17 = cancelButton_;

 private:
  // Asks "Confirma exclusão da especificação corrente?"; on "Yes" deletes the links, then
  // the specification, closes the panel and re-reads the list. Statement errors leave it.
  void confirmAndDelete();
};

#endif  // APP_PAINEL_EXCLUIR_H_
