/*
 * Builds the detailed exception dialog, which switches between two forms. The collapsed form is
 * fixed in size, cannot be maximised and shows only the message and controls; the expanded form
 * shows the report pages at a saved placement. placeButtonRow runs after each layout and resize
 * and places the buttons, check boxes and link from the current client size. While expanded,
 * resize, state and move events record the placement, which is saved on collapsing and in done;
 * layingOut_ keeps the layout's own resizes out of it.
 */
#include "reporter/dialogs/detailed_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "reporter/dialogs/dialog_peer.h"
#include "reporter/dialogs/dialog_pictures.h"
#include "reporter/pages/report_pages_widget.h"

namespace zentralog {

namespace {

// Client-area pixel positions of the message and the pages widget; the picture sits at 8,8, left
// of the message.
constexpr int kMessageLeft = 48;
constexpr int kMessageTop = 8;
constexpr int kExpandedMessageHeight = 42;
constexpr int kTabLeft = 4;
constexpr int kTabTop = 52;

}  // namespace

TDetailedDialog::TDetailedDialog(const TDialogRequest& request, TDialogPeer& peer)
    : TZentraDialog(request, peer, request.customCaption),
      picture_(new QLabel(client())),
      message_(new QLabel(client())),
      columnWidths_(request.placementFile),
      tabArea_(new ReportPagesWidget(request.pages, columnWidths_, client())),
      action_(new QPushButton(client())),
      custom_(new QPushButton(client())),
      ok_(new QPushButton(client())),
      details_(new QPushButton(client())),
      send_(new QCheckBox(client())),
      screenshot_(new QCheckBox(client())),
      copy_(new QCheckBox(client())),
      link_(new QLabel(client())) {
  picture_->setPixmap(errorPicture());
  picture_->setGeometry(8, 8, 32, 32);
  message_->setFont(fonts().message);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setTextFormat(Qt::PlainText);
  // The link is offered only when the address is non-blank after trimming, and openSupportLink
  // trims it the same way.
  linkOffered_ = !QString::fromStdString(request.supportLink).trimmed().isEmpty();
  ok_->setText(text(17));
  ok_->setDefault(true);
  action_->setText(text(request.afterErrorAction == 1 ? 18 : 19));
  custom_->setText(text(21));
  actionShown_ = request.afterErrorAction != 0 && request.actionOffered;
  action_->setVisible(actionShown_);
  custom_->setVisible(request.showCustomButton);
  details_->setVisible(request.showDetails && !request.openedFromLink);
  send_->setText(text(22));
  screenshot_->setText(text(23));
  copy_->setText(text(24));
  copy_->setLayoutDirection(Qt::RightToLeft);
  // A box starts checked only when both its choice and its checked flag are set. The screenshot
  // box is enabled only while send is checked, and the toggled connection below keeps that in
  // step.
  send_->setChecked(request.sendChoice && request.sendChecked);
  screenshot_->setChecked(request.screenshotChoice && request.screenshotChecked);
  screenshot_->setEnabled(send_->isChecked());
  send_->setVisible(request.sendOffered);
  screenshot_->setVisible(request.sendOffered && request.screenshotOffered);
  copy_->setVisible(request.copyOffered);
  link_->setText(text(25));
  link_->setFont(fonts().messageBoldUnderline);
  link_->setStyleSheet("color: rgb(0,0,128)");
  link_->setCursor(Qt::PointingHandCursor);
  link_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  link_->setVisible(linkOffered_);
  link_->installEventFilter(this);
  // The check boxes and the link share one row height, the taller of the two.
  checkBoxRowHeight_ = std::max(send_->sizeHint().height(), link_->sizeHint().height());
  checkBoxArea_ = checkBoxAreaHeight(request.sendOffered, request.screenshotOffered,
                                     request.copyOffered, linkOffered_, checkBoxRowHeight_);
  // One width fits every button text either form can show, so toggling never changes button
  // widths.
  buttonWidth_ =
      detailedButtonWidth(TFontMeasure(fonts()),
                          {text(17).toStdString(), text(18).toStdString(), text(19).toStdString(),
                           text(20).toStdString(), text(21).toStdString()});

  connect(ok_, &QPushButton::clicked, this, [this] { finishWith(false); });
  connect(action_, &QPushButton::clicked, this, [this] { finishWith(true); });
  connect(details_, &QPushButton::clicked, this, &TDetailedDialog::toggleDetails);
  connect(custom_, &QPushButton::clicked, this, [this] {
    if (this->peer().customButtonClicked()) {
      finishWith(false);
    }
  });
  connect(send_, &QCheckBox::toggled, screenshot_, &QWidget::setEnabled);
  connect(tabArea_, &ReportPagesWidget::userInput, this, &TDetailedDialog::noteUserInput);

  expanded_ = request.openedFromLink || request.startExpanded;
  if (expanded_) {
    layOutExpanded();
  } else {
    layOutCollapsed();
  }
  ok_->setFocus();
  // A top-most dialog stays above without the keeper.
  startTimers(!request.stayOnTop);
}

TDetailedDialog::~TDetailedDialog() {
  // done deletes the pages and nulls the pointer, so after done this delete does nothing.
  delete tabArea_;
}

void TDetailedDialog::layOutCollapsed() {
  // While layingOut_ is set, the resize, state and move handlers ignore events, so the collapsed
  // size never becomes the saved placement.
  layingOut_ = true;
  details_->setText(text(20) + " >>");
  message_->setText(QString::fromStdString(request().message));
  tabArea_->hide();
  const TFontMeasure measure(fonts());
  const TCollapsedLayout layout =
      collapsedLayout(measure, request().message, text(22).toStdString(), text(24).toStdString(),
                      frameMetrics(), checkBoxArea_);
  const QSize client = clientSizeOf({layout.dialogWidth, layout.dialogHeight});
  setMaximizable(false);
  setWindowState(Qt::WindowNoState);
  // With a custom caption the widget itself spans the frame, so it takes the outer size; otherwise
  // it takes the client size derived from it.
  setFixedSize(usesCustomCaption() ? QSize(layout.dialogWidth, layout.dialogHeight) : client);
  message_->setGeometry(kMessageLeft, kMessageTop, layout.messageWidth, layout.textHeight);
  centreInWorkArea();
  layingOut_ = false;
  placeButtonRow();
}

void TDetailedDialog::layOutExpanded() {
  layingOut_ = true;
  details_->setText("<< " + text(20));
  message_->setText(text(4));
  tabArea_->show();
  // The placement is reloaded from the file on each expand, which replaces any values recorded in
  // memory.
  placement_ = LoadDialogPlacement(request().placementFile);
  const QRect area = workArea();
  // The saved height leaves out the check-box area (storeWindowState subtracts it), so that height
  // is passed along with the placement.
  const TScreenRect rect = PlaceInWorkArea(
      placement_, {area.left(), area.top(), area.width(), area.height()}, checkBoxArea_);
  // Lifts the fixed size the collapsed form set, so the expanded dialog can be resized.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setMaximizable(true);
  const QSize outer(rect.width, rect.height);
  resize(usesCustomCaption() ? outer : clientSizeOf(outer));
  move(rect.left, rect.top);
  // The normal geometry is applied before maximising, so restoring the window returns to it.
  if (placement_.windowsState == wsMaximized) {
    setWindowState(Qt::WindowMaximized);
  }
  layingOut_ = false;
  placeButtonRow();
}

void TDetailedDialog::setMaximizable(bool maximizable) {
  if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint) == maximizable) {
    return;
  }
  // Changing a window's flags hides it.
  const bool visible = isVisible();
  // Changing a flag only when it differs avoids hiding and showing the window for nothing.
  setWindowFlag(Qt::WindowMaximizeButtonHint, maximizable);
  if (visible) {
    show();
  }
}

void TDetailedDialog::placeButtonRow() {
  const int clientWidth = client()->width() > 0 ? client()->width() : width();
  const int clientHeight = client()->height() > 0 ? client()->height() : height();
  const TButtonRow row = detailedButtonRow(clientWidth, clientHeight, checkBoxArea_, buttonWidth_,
                                           actionShown_, request().copyOffered, checkBoxRowHeight_);
  const auto place = [](QWidget* widget, const TRect& rect) {
    widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
  };
  place(action_, row.action);
  place(custom_, row.custom);
  place(ok_, row.ok);
  place(details_, row.details);
  place(send_, row.send);
  place(copy_, row.copy);
  place(screenshot_, row.screenshot);
  const int linkWidth = link_->sizeHint().width();
  link_->setGeometry(clientWidth - linkWidth - 4, row.linkTop, linkWidth,
                     link_->sizeHint().height());
  if (expanded_ && tabArea_ != nullptr) {
    message_->setGeometry(kMessageLeft, kMessageTop, clientWidth - kMessageLeft - 8,
                          kExpandedMessageHeight);
    // The pages span the client width less 4 pixels on each side and stop 6 pixels above the OK
    // button.
    tabArea_->setGeometry(kTabLeft, kTabTop, clientWidth - 8, row.ok.top - 6 - kTabTop);
  }
}

void TDetailedDialog::toggleDetails() {
  if (expanded_) {
    // Saves while expanded_ is still true, before the collapsed layout changes the size.
    savePlacement();
  }
  expanded_ = !expanded_;
  if (expanded_) {
    layOutExpanded();
  } else {
    layOutCollapsed();
  }
}

void TDetailedDialog::storeWindowState() {
  // Only the expanded form is recorded, and not while a layout is setting the size itself.
  if (!expanded_ || layingOut_) {
    return;
  }
  if (isMaximized()) {
    placement_.windowsState = wsMaximized;
  } else if (isMinimized()) {
    placement_.windowsState = wsMinimized;
  } else {
    // The size is recorded only in the normal state, so maximising keeps the last normal size;
    // placementKnown_ marks that such a size was seen.
    placement_.windowsState = wsNormal;
    const QSize outer = usesCustomCaption() ? size() : outerSizeOf(size());
    placement_.width = outer.width();
    placement_.height = outer.height() - checkBoxArea_;
    placementKnown_ = true;
  }
}

void TDetailedDialog::resizeEvent(QResizeEvent* event) {
  TZentraDialog::resizeEvent(event);
  storeWindowState();
  placeButtonRow();
}

void TDetailedDialog::changeEvent(QEvent* event) {
  TZentraDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    storeWindowState();
  }
}

void TDetailedDialog::moveEvent(QMoveEvent* event) {
  TZentraDialog::moveEvent(event);
  if (expanded_ && !layingOut_ && !isMaximized() && !isMinimized()) {
    placement_.left = x();
    placement_.top = y();
  }
}

void TDetailedDialog::savePlacement() {
  // A placement that is wsNormal without a recorded size is not written.
  if (placementKnown_ || placement_.windowsState != wsNormal) {
    SaveDialogPlacement(request().placementFile, placement_);
  }
}

void TDetailedDialog::finishWith(bool actionRequested) {
  mutableResult().actionRequested = actionRequested;
  accept();
}

void TDetailedDialog::done(int code) {
  TDialogResult& result = mutableResult();
  // The check boxes' states become the result however the dialog ends, and the mode is always 0.
  result.effectiveMode = 0;
  result.sendChoice = send_->isChecked();
  result.screenshotChoice = screenshot_->isChecked();
  result.copyChoice = copy_->isChecked();
  if (expanded_) {
    savePlacement();
  }
  // The list pages store their column widths as they go.
  delete tabArea_;
  // Nulled so placeButtonRow and the destructor skip the deleted pages.
  tabArea_ = nullptr;
  TZentraDialog::done(code);
}

bool TDetailedDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == link_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The event still goes on to the base filter, so the click is not consumed here.
    openSupportLink();
  }
  return TZentraDialog::eventFilter(watched, event);
}

void TDetailedDialog::openSupportLink() {
  // Drops stay-on-top so the opened page can come in front; show is needed because changing the
  // flags hides the window.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  show();
  QDesktopServices::openUrl(QUrl(QString::fromStdString(request().supportLink).trimmed()));
}

}  // namespace zentralog
