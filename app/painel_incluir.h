// The include panel and its confirmation panel.
#ifndef APP_PAINEL_INCLUIR_H_
#define APP_PAINEL_INCLUIR_H_

#include <QFrame>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

class TForm1;
class TMemo;

// `PainelIncluir`: the user picks an existing test or types a new one, types the
// specification text, checks both on `PainelConfirmar` and confirms. Hidden until "Incluir"
// shows it; a child of the main window.
class TPainelIncluir : public QFrame {
  Q_OBJECT

 public:
  explicit TPainelIncluir(TForm1& form);

  // The test name of the new specification: the text of `Ensaio` when it is not empty,
  // otherwise the text of `ComboBox1`. Used for the preview and for the stored row.
  QString chosenTestName() const;

  // "Salvar": shows the confirmation panel with the values to be stored.
  void BitBtn5Click();
  // "Corrigir": back to the entries, unchanged.
  void BitBtn9Click();
  // "Cancelar": closes the panel; nothing is written.
  void BitBtn6Click();
  // "OK": inserts the row (code allocation, apply and re-read happen in the data module),
  // then closes both panels. When the row was not stored the panels stay open, with nothing
  // pending, so "OK" may be tried again; once it is stored they close even if the re-read
  // failed. Errors leave this call.
  void BitBtn8Click();

  QLabel* Panel2;
  QFrame* Bevel1;
  QLabel* Label1;
  QComboBox* ComboBox1;
  QLabel* Label2;
  TMemo* Ensaio;
  QFrame* Bevel2;
  QLabel* Label3;
  TMemo* Memo1;
  QPushButton* BitBtn5;
  QPushButton* BitBtn6;
  QLineEdit* Ensaio_;
  QFrame* PainelConfirmar;
  QFrame* Bevel3;
  QLabel* Label5;
  QLabel* Label6;
  QLineEdit* Edit1;
  QLabel* Label7;
  TMemo* Memo2;
  QPushButton* BitBtn8;
  QPushButton* BitBtn9;

 private:
  void createConfirmationPanel();
  void closePanels();

  TForm1& form_;
};

#endif  // APP_PAINEL_INCLUIR_H_
