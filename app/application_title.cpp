/*
 * Cuts the program path down to its base name and recases it.
 */
#include "application_title.h"

#include <QFileInfo>

QString applicationTitle(const QString& programFilePath) {
  QString name = QFileInfo(programFilePath).fileName();
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0)
    name.truncate(dot);
  // Names of zero or one character need no recasing.
  if (name.size() <= 1)
    return name;
  return name.left(1) + name.mid(1).toLower();
}
