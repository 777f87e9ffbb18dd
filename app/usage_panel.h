// The common shape of the alter and delete panels: the current row, the products that use
// it, and an editing area over the rest.
#ifndef APP_USAGE_PANEL_H_
#define APP_USAGE_PANEL_H_

#include <QFrame>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace dbx {
class TDataSource;
}

class TDBMemo;
class TDBText;
class TForm1;
class TMemo;

// Object names and texts that make one panel of this shape.
struct UsagePanelDesign {
  const char* panel;
  const char* titleBar;
  const char* bevel;
  const char* testLabel;
  const char* testText;
  const char* specLabel;
  const char* specText;
  const char* backButton;
  const char* warning1;
  const char* warning2;
  const char* productList;
  const char* proceedButton;
  const char* editArea;
  const char* editTestLabel;
  const char* testMemo;
  const char* hiddenEdit;
  const char* editSpecLabel;
  const char* specMemo;
  const char* saveButton;
  const char* cancelButton;
  QString title;
  QString warning1Text;
  QString proceedText;
  int productListWidth;
  bool productListScrolls;
};

// A hidden child panel of the main window. The subclasses give the controls their names and
// run the flows; this class holds what both flows do alike.
class UsagePanel : public QFrame {
  Q_OBJECT

 public:
  // Binds the row display and the editing boxes to `DS_Espec`.
  void ConnectDataControls(dbx::TDataSource& DS_Espec);

 protected:
  UsagePanel(TForm1& form, const UsagePanelDesign& design);

  // Places the panel over the grid, shows it and locks the main buttons.
  void openOverGrid();
  // Asks the database which products use the current specification. When one does, the
  // product list is refilled with "- " + name per product, in name order, and true is
  // returned. Leaves SQLQuery1 open for the flow to close. An error opening the statement
  // leaves this call; an error building it is shown and the check goes on.
  bool checkUsage();
  // Shows the editing area over the rest of the panel.
  void showEditArea();
  // Posts the edit and closes the panel; without an edit it only closes. When the database
  // does not take the change the panel stays open with the typed values in editing, nothing
  // pending, and the error leaves this call; when only the re-read after writing fails, the
  // panel closes and the error leaves this call.
  void saveAndClose();
  // Cancels the edit (errors swallowed) and closes the panel. After a failed save the list
  // is read again, so it shows what the database holds; an error of that read leaves.
  void cancelAndClose();
  // Closes the panel without touching the pending edit.
  void closePanel();
  // CODIGOESPEC of the current row as decimal text ("" when there is none).
  static QString currentCode();
  // False on an empty or closed list: then the flows send nothing and open nothing.
  static bool hasCurrentRow();

  TForm1& form_;
  QLabel* titleBar_;
  QFrame* bevel_;
  QLabel* testLabel_;
  TDBText* testText_;
  QLabel* specLabel_;
  TDBText* specText_;
  QPushButton* backButton_;
  QLabel* warning1_;
  QLabel* warning2_;
  TMemo* productList_;
  QPushButton* proceedButton_;
  QFrame* editArea_;
  QLabel* editTestLabel_;
  TDBMemo* testMemo_;
  QLineEdit* hiddenEdit_;
  QLabel* editSpecLabel_;
  TDBMemo* specMemo_;
  QPushButton* saveButton_;
  QPushButton* cancelButton_;

 private:
  void createEditArea(const UsagePanelDesign& design);

  bool saveFailed_ = false;
};

#endif  // APP_USAGE_PANEL_H_
