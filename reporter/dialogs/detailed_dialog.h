// The detailed exception dialog: the message with the Details toggle between the collapsed
// form and the expanded one with the report pages, the button row, the check boxes of the
// user's choices and the support link.
#ifndef REPORTER_DIALOGS_DETAILED_DIALOG_H_
#define REPORTER_DIALOGS_DETAILED_DIALOG_H_

#include "reporter/config/dialog_placement.h"
#include "reporter/dialogs/zentra_dialog.h"
#include "reporter/pages/placement_column_widths.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zentralog {

class ReportPagesWidget;

class TDetailedDialog final : public TZentraDialog {
 public:
  TDetailedDialog(const TDialogRequest& request, TDialogPeer& peer);
  ~TDetailedDialog() override;

  bool isExpanded() const { return expanded_; }
  int checkBoxArea() const { return checkBoxArea_; }
  // Collapses or expands, saving the placement when it was expanded.
  void toggleDetails();

  // The controls, by their template ids.
  QLabel* message() const { return message_; }
  QPushButton* actionButton() const { return action_; }
  QPushButton* customButton() const { return custom_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* detailsButton() const { return details_; }
  QCheckBox* sendBox() const { return send_; }
  QCheckBox* screenshotBox() const { return screenshot_; }
  QCheckBox* copyBox() const { return copy_; }
  QLabel* supportLink() const { return link_; }
  // The report pages behind their tabs; null once the dialog has ended.
  ReportPagesWidget* tabArea() const { return tabArea_; }

 protected:
  void done(int code) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOutCollapsed();
  void layOutExpanded();
  void setMaximizable(bool maximizable);
  void placeButtonRow();
  void storeWindowState();
  void savePlacement();
  void finishWith(bool actionRequested);
  void openSupportLink();

  QLabel* picture_;
  QLabel* message_;
  // The list pages keep their column widths here when they go, so it outlives them.
  PlacementColumnWidths columnWidths_;
  ReportPagesWidget* tabArea_;
  QPushButton* action_;
  QPushButton* custom_;
  QPushButton* ok_;
  QPushButton* details_;
  QCheckBox* send_;
  QCheckBox* screenshot_;
  QCheckBox* copy_;
  QLabel* link_;
  bool expanded_ = false;
  bool actionShown_ = false;
  bool linkOffered_ = false;
  // The height of a check-box row, and the area below the button row that holds them.
  int checkBoxRowHeight_ = 0;
  int checkBoxArea_ = 0;
  int buttonWidth_ = 75;
  // The placement while expanded; `placementKnown_` once a size was taken from the window.
  TDialogPlacement placement_;
  bool placementKnown_ = false;
  bool layingOut_ = false;
};

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DETAILED_DIALOG_H_
