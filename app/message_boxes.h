// The program's own message boxes. Each runs through TApplication::ExecOwnDialog, so the
// main window reacts when it closes.
#ifndef APP_MESSAGE_BOXES_H_
#define APP_MESSAGE_BOXES_H_

#include <QString>

// A plain message box: the application's title as caption, `text` without an icon, one "OK"
// button. A carriage return in `text` starts a new line.
void ShowPlainMessage(const QString& text);

// A confirmation box: caption "Confirm", question icon, "&Yes" (the default) and "&No";
// Escape answers "&No". True when the user answered "&Yes".
bool Confirm(const QString& text);

#endif  // APP_MESSAGE_BOXES_H_
