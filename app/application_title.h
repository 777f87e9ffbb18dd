// The application's title, derived from the program file's name.
#ifndef APP_APPLICATION_TITLE_H_
#define APP_APPLICATION_TITLE_H_

#include <QString>

// Returns the title for the program file at `programFilePath`: the file name without its
// folder, cut at its first dot, with every letter after the first in lower case
// ("/opt/ESPEC.EXE" gives "Espec"). An empty path gives an empty title.
QString applicationTitle(const QString& programFilePath);

#endif  // APP_APPLICATION_TITLE_H_
