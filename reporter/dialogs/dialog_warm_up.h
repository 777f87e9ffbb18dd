// Loading what the dialogs need before they can paint, ahead of the first dialog.
#ifndef REPORTER_DIALOGS_DIALOG_WARM_UP_H_
#define REPORTER_DIALOGS_DIALOG_WARM_UP_H_

namespace zentralog {

// Loads the font database with the dialogs' faces and their glyphs, and the widget style
// with what it draws, so that a helper started ahead of its request builds and paints its
// dialog sooner. Call once, after the application object is made and the font substitutes
// are registered; it shows nothing.
void warmUpDialogs();

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_WARM_UP_H_
