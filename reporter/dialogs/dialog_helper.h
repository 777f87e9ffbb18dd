// The dialog helper program `zentralog-ui`: reads one dialog request from the socket it was
// started with, shows the dialog, and answers its first paint, the custom button's clicks
// and the user's choices.
#ifndef REPORTER_DIALOGS_DIALOG_HELPER_H_
#define REPORTER_DIALOGS_DIALOG_HELPER_H_

namespace zentralog {

// Runs the helper with the program's arguments ("--fd N": the socket's descriptor). Exit
// codes: 0 the dialog ended and its answer was sent, 1 the dialog was not shown, 2 bad
// arguments or request.
int runDialogHelper(int argc, char** argv);

}  // namespace zentralog

#endif  // REPORTER_DIALOGS_DIALOG_HELPER_H_
