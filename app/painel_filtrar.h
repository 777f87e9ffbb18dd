// The filter panel: narrows the list to the specifications of one test.
#ifndef APP_PAINEL_FILTRAR_H_
#define APP_PAINEL_FILTRAR_H_

#include <QFrame>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
QT_END_NAMESPACE

class TForm1;

// `PainelFiltrar`. It has no button: it closes by applying a filter, either when the user
// changes the text of `ComboBox2` (each keystroke, or picking an entry) or presses Enter in
// it. Changes of the text made by the program apply nothing.
class TPainelFiltrar : public QFrame {
  Q_OBJECT

 public:
  explicit TPainelFiltrar(TForm1& form);

  // "Filtrar" / "Ver todos" of the main window, decided by the button's caption: shows the
  // panel, or restores the full list.
  void BitBtn7Click();
  // Shows only the specifications whose test is `test`, then closes the panel. A statement
  // the database rejects leaves this call with the list closed and the panel open.
  void AplicarFiltro(const QString& test);

  QLabel* Panel3;
  QLabel* Label4;
  QComboBox* ComboBox2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ComboBox2Change();
  // Closes the list, sets its fetching statement to `sql` and opens it again.
  static void reopenList(const QString& sql);

  TForm1& form_;
};

#endif  // APP_PAINEL_FILTRAR_H_
