/*
 * Builds the dialog that asks for reproduction steps. Its size comes from a dialog-unit template
 * that is stretched by the height of the wrapped question. A text edit fills the space between the
 * question and the OK button, and done() stores the trimmed text in the result.
 */
#include "reporter/dialogs/request_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "reporter/dialogs/dialog_units.h"

namespace zentralog {

namespace {

constexpr QSize kTemplateSize{316, 153};

}  // namespace

TRequestDialog::TRequestDialog(const TDialogRequest& request, TDialogPeer& peer)
    : TZentraDialog(request, peer, request.customCaption),
      edit_(new QPlainTextEdit(client())),
      ok_(new QPushButton(client())) {
  setWindowTitle(text(123));
  // A template gives the size of the client area.
  const QSize templateClient = dialogUnitsToPixels(kTemplateSize, fontBaseUnits(templateFont()));
  // The template size is treated as an outer size, so the frame is added here and taken off again
  // at clientSizeOf below.
  const QSize outer = outerSizeOf(templateClient);
  const int available = outer.width() - 27;
  auto* question = new QLabel(text(124), client());
  question->setFont(fonts().message);
  question->setWordWrap(true);
  question->setTextFormat(Qt::PlainText);
  // The height the question needs once it is wrapped to the available width. The window grows by
  // that height less 10.
  const int labelHeight = labelTextHeight(TFontMeasure(fonts()), TFontRole::kMessage,
                                          text(124).toStdString(), available);
  question->setGeometry(10, 10, available, labelHeight);
  const QSize client = clientSizeOf({outer.width(), outer.height() + labelHeight - 10});
  const int editTop = 10 + labelHeight + 4;
  // The 23-pixel-high OK button sits 6 pixels above the bottom edge; the edit ends 6 pixels above
  // it.
  const int okTop = client.height() - 23 - 6;
  edit_->setFont(fonts().text);
  edit_->setGeometry(10, editTop, client.width() - 20, okTop - 6 - editTop);
  ok_->setText(text(125));
  ok_->setDefault(true);
  ok_->setGeometry(client.width() - 10 - 75, okTop, 75, 23);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  // With a custom caption the frame is part of the widget, so the widget takes the outer size.
  // Under a system caption the window manager adds the frame, so the widget takes the client size.
  setFixedSize(usesCustomCaption() ? outerSizeOf(client) : client);
  centreInWorkArea();
  edit_->setFocus();
  // A top-most dialog stays above without the keeper.
  startTimers(!request.stayOnTop);
}

void TRequestDialog::done(int code) {
  // The text is taken before the base done() so that it is in the result however the dialog ends,
  // including the start-up check's rejection. Surrounding whitespace is dropped.
  mutableResult().reproduceText = edit_->toPlainText().trimmed().toStdString();
  TZentraDialog::done(code);
}

}  // namespace zentralog
