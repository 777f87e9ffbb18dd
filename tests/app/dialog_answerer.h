// Answers the program's modal message boxes from inside their own event loop.
#ifndef TESTS_APP_DIALOG_ANSWERER_H_
#define TESTS_APP_DIALOG_ANSWERER_H_

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// What a message box looked like when it was answered.
struct SeenDialog {
  QString title;
  QString text;
  int icon = 0;  // QMessageBox::Icon
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
};

// Queue answers with answer(); each message box that opens is recorded and closed by
// clicking the button with the next queued text, or by pressing Escape for kEscape. A box
// that opens with no answer queued is recorded and closed with its escape button.
class DialogAnswerer : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kEscape = "<Escape>";

  DialogAnswerer();

  void answer(const QString& buttonText) { answers_.append(buttonText); }
  const QList<SeenDialog>& seen() const { return seen_; }
  // Texts of the boxes seen so far.
  QStringList texts() const;

 private:
  void poll();

  QTimer timer_;
  QStringList answers_;
  QList<SeenDialog> seen_;
};

#endif  // TESTS_APP_DIALOG_ANSWERER_H_
