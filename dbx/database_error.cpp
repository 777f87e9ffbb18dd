// Exceptions of the data access layer.
#include "dbx/database_error.h"

namespace dbx {

EDatabaseError::EDatabaseError(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8()) {}

ESQLDatabaseError::ESQLDatabaseError(QString message, int sqlCode, std::intptr_t gdsCode)
    : EDatabaseError(std::move(message)), sqlCode_(sqlCode), gdsCode_(gdsCode) {}

}  // namespace dbx
