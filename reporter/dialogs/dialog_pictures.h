// The reporter's own pictures, drawn in code: the error sign of the exception dialogs and
// the letter of the send-progress dialog.
#ifndef REPORTER_DIALOGS_DIALOG_PICTURES_H_
#define REPORTER_DIALOGS_DIALOG_PICTURES_H_

#include <QPixmap>

namespace zentralog {

// "ZL_ERROR": 32 x 32, a red disc with a white cross.
QPixmap errorPicture();

// "ZL_SEND": 32 x 32, a sealed letter with an arrow.
QPixmap sendPicture();

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_PICTURES_H_
