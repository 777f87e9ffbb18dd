/*
 * Builds the small delivery-progress dialog: the letter picture, one line of text and a 0 to 100
 * bar without a number. It is sized from a dialog-unit template. Its text and position are set
 * from outside through setProgressText() and setProgressPosition().
 */
#include "reporter/dialogs/send_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>

#include "reporter/dialogs/dialog_pictures.h"
#include "reporter/dialogs/dialog_units.h"

namespace zentralog {

namespace {

constexpr QSize kTemplateSize{174, 34};

}  // namespace

bool progressUsesToolCaption(bool topMost, bool customCaption, std::uint8_t effectiveMode) {
  // Example: top-most, custom caption and mode 2 give false, so a system caption; top-most, custom
  // caption and mode 1 give true; any case that is not top-most gives true.
  return !(topMost && (!customCaption || effectiveMode == 2));
}

TSendProgressDialog::TSendProgressDialog(const TDialogRequest& request, TDialogPeer& peer)
    : TZentraDialog(
          request, peer,
          request.customCaption && progressUsesToolCaption(request.topMost, request.customCaption,
                                                           request.effectiveMode)),
      label_(new QLabel(client())),
      bar_(new QProgressBar(client())) {
  setWindowTitle(text(110));
  if (request.topMost) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  // A template gives the size of the client area.
  const QSize client = dialogUnitsToPixels(kTemplateSize, fontBaseUnits(templateFont()));
  const QSize outer = outerSizeOf(client);
  auto* picture = new QLabel(this->client());
  picture->setPixmap(sendPicture());
  picture->setGeometry(8, 8, 32, 32);
  label_->setFont(fonts().message);
  label_->setTextFormat(Qt::PlainText);
  const int lineHeight = TFontMeasure(fonts()).lineHeight(TFontRole::kMessage);
  // The label is exactly one message-font line high, right of the 32-pixel picture with 8 pixels
  // of margin on each side.
  label_->setGeometry(48, 6, client.width() - 56, lineHeight);
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  bar_->setGeometry(48, 6 + lineHeight + 4, client.width() - 56, 14);
  setFixedSize(usesCustomCaption() ? outer : client);
  if (request.topMost) {
    centreInWorkArea();
  } else {
    // A dialog that is not top-most goes into the work area's bottom-right corner. right() is left
    // + width - 1, hence the + 1: an area of 1920 x 1040 at 0,0 and a 360 x 90 frame give a
    // position of 1560, 950.
    const QRect area = workArea();
    const QSize frame = usesCustomCaption() ? size() : outerSizeOf(size());
    move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
  }
  // Only a top-most progress dialog watches the program's later windows.
  startTimers(request.topMost);
}

void TSendProgressDialog::setProgressText(const QString& text) {
  label_->setText(text);
}

void TSendProgressDialog::setProgressPosition(int position) {
  // Out-of-range positions are pinned to the bar's ends: 130 shows as 100, -5 as 0.
  bar_->setValue(std::clamp(position, 0, 100));
}

}  // namespace zentralog
