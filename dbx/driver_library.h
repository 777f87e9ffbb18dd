// Loading a driver library and getting its function table.
#ifndef DBX_DRIVER_LIBRARY_H_
#define DBX_DRIVER_LIBRARY_H_

#include <QString>

#include "dbx/driver/dbx_driver.h"

namespace dbx::internal {

// The function table of driver libraryName through its entry point. A name without '/' is
// looked for next to the executable, then by the dynamic loader's search (which takes the
// executable's run path). Libraries stay loaded. Raises EDriverLoadError when the library,
// the entry point or a table of this interface version cannot be found.
const DbxDriverApi& loadDriver(const QString& libraryName, const QString& entryPoint);

}  // namespace dbx::internal

#endif  // DBX_DRIVER_LIBRARY_H_
