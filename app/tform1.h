// The main window: the specification list, the main buttons and the product label.
#ifndef APP_TFORM1_H_
#define APP_TFORM1_H_

#include <QWidget>
#include <array>

QT_BEGIN_NAMESPACE
class QAction;
class QLabel;
class QMenu;
class QPushButton;
QT_END_NAMESPACE

class TDBGrid;
class TPainelAlterar;
class TPainelExcluir;
class TPainelFiltrar;
class TPainelIncluir;

namespace dbx {
class TDataSource;
}

// The program's single window (`Form1`). Its controls keep their design names as object
// names. The data-aware controls show `DS_Espec` once `ConnectDataControls` has run.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Binds the grid to `DS_Espec`; call once, after the data module exists.
  void ConnectDataControls(dbx::TDataSource& DS_Espec);

  // Disables, and enables again, the main buttons and the grid while a work panel is open.
  void TravarBotoes();
  void LiberarBotoes();
  // The two layouts: with a known product (label and "Usar Especificação" shown, grid below
  // the label) and without (grid in the label's place, button hidden).
  void LayoutComProduto();
  void LayoutSemProduto();

  // Fills the test list named `listName` ("ComboBox1" of the include panel, "ComboBox2" of
  // the filter panel) with every distinct test name. ComboBox1's text becomes the first name,
  // ComboBox2's the current row's test; another name fills nothing. Programmatic: no change
  // event results. A failing statement leaves this call.
  void PreencherEnsaios(const QString& listName);

  // "Incluir": opens the include panel on the current row's test.
  void BitBtn1Click();
  // "Usar Especificação": links the current specification to the product, unless it is
  // linked already; the outcome is told in a message box.
  void BitBtn13Click();
  // The grid's context-menu item: as "Usar Especificação", only while that button is shown.
  void UsarEspecificao1Click();

  // Reads the product code from the command line and shows that product; opens the list.
  // Runs when the window is first shown and whenever one of the program's own dialogs has
  // closed. Database errors leave it (the window keeps its previous layout).
  void FormActivate();
  // Closing: closes the queries, posts a pending change ignoring any error, closes the list.
  void FormClose();
  // Ends the program as "Sair" does, from whatever state it is in: open message boxes and
  // dialogs of the program are closed as by Escape, then the window closes (FormClose), which
  // as the last window ends the message loop with 0.
  void EndAsSair();

  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QPushButton* BitBtn7;
  QPushButton* BitBtn13;
  QPushButton* BitBtn4;
  QLabel* NomeComponente;
  TDBGrid* DBGrid1;
  QMenu* PopupMenu1;
  QAction* UsarEspecificao1;
  TPainelIncluir* PainelIncluir;
  TPainelAlterar* PainelAlterar;
  TPainelExcluir* PainelExcluir;
  TPainelFiltrar* PainelFiltrar;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BitBtn4Click();
  void ownDialogClosed();
  void placeOnScreen();
  // The controls a work panel locks, in locking order.
  std::array<QWidget*, 6> lockableControls() const;
  void setGridBand(int top, int height);
  // ENSAIO of the current row ("" when there is none).
  static QString currentTestName();

  bool shown_ = false;
};

// The main window while it exists, else null.
extern TForm1* Form1;

#endif  // APP_TFORM1_H_
