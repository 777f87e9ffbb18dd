// Start-up of the program after the application object exists.
#ifndef APP_RUN_ESPECIFICACOES_H_
#define APP_RUN_ESPECIFICACOES_H_

class TApplication;

// Creates the main window, then the data module (which opens the database connection),
// shows the window and runs the message loop. SIGTERM, SIGINT and SIGHUP end the program as
// "Sair" does (TForm1::EndAsSair), with exit code 0. Returns the program's exit code: the loop's
// result, or 1 when the data module could not be created (the error has then been shown
// through the application's central exception handler).
int runEspecificacoes(TApplication& application);

#endif  // APP_RUN_ESPECIFICACOES_H_
