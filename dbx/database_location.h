// Where the program's database is.
#ifndef DBX_DATABASE_LOCATION_H_
#define DBX_DATABASE_LOCATION_H_

#include <QString>

namespace dbx {

// Name of the environment variable that overrides the whole Database connection parameter.
inline constexpr char kDatabaseEnvironmentVariable[] = "ESPECIFICACOES_DATABASE";

// The Database parameter to use: the value of ESPECIFICACOES_DATABASE when it is set and not
// empty, otherwise defaultValue. A plain path ("/srv/lab.fdb") opens the file with the embedded
// engine in this process; "host:path" ("127.0.0.1:/var/lib/x.fdb") goes through a server.
QString databaseFromEnvironment(const QString& defaultValue);

}  // namespace dbx

#endif  // DBX_DATABASE_LOCATION_H_
