// dlopen of the driver library.
#include "dbx/driver_library.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QStringList>

#include "dbx/database_error.h"

namespace dbx::internal {
namespace {

// A name with a slash is tried as given; otherwise the folder of the binary holding loadDriver
// comes first, then the bare name for the dynamic loader's own search.
QStringList candidatePaths(const QString& libraryName) {
  if (libraryName.contains(QLatin1Char('/')))
    return {libraryName};
  QStringList paths;
  Dl_info self;
  // dladdr on loadDriver itself gives the file this code was loaded from; when it fails, only the
  // bare name is tried.
  if (dladdr(reinterpret_cast<void*>(&loadDriver), &self) != 0 && self.dli_fname != nullptr) {
    paths << QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + '/' + libraryName;
  }
  paths << libraryName;
  return paths;
}

}  // namespace

const DbxDriverApi& loadDriver(const QString& libraryName, const QString& entryPoint) {
  QStringList failures;
  for (const QString& path : candidatePaths(libraryName)) {
    // Slash paths that do not exist are skipped without adding to failures, so only real dlopen
    // errors are reported; the bare name always reaches dlopen.
    if (path.contains(QLatin1Char('/')) && !QFileInfo::exists(path))
      continue;
    void* library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      failures << QString::fromLocal8Bit(dlerror());
      continue;
    }
    auto getDriver =
        reinterpret_cast<DbxGetDriverFunction>(dlsym(library, entryPoint.toLatin1().constData()));
    // The first library that loads decides: a missing entry point or a null table raises at once
    // instead of trying the next candidate.
    if (getDriver == nullptr) {
      throw EDriverLoadError(
          QStringLiteral("Unable to find %1 in the driver library %2").arg(entryPoint, path));
    }
    const DbxDriverApi* api = getDriver(DBX_DRIVER_API_VERSION);
    if (api == nullptr) {
      throw EDriverLoadError(
          QStringLiteral("The driver library %1 does not support this interface").arg(path));
    }
    return *api;
  }
  throw EDriverLoadError(QStringLiteral("Unable to load the driver library %1%2")
                             .arg(libraryName, failures.isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(": ") + failures.join("; ")));
}

}  // namespace dbx::internal
