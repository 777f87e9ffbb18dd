#include "reporter/hooking/hooking_exceptions.h"

namespace zentralog {

EProcNull::EProcNull(const std::string& procedureName)
    : std::runtime_error("Cannot hook a null procedure (\"" + procedureName + "\").") {}

EHookingError::EHookingError(const std::string& procedureName)
    : std::runtime_error("Cannot hook the procedure \"" + procedureName + "\".") {}

ESharedArea::ESharedArea(const std::string& moduleFileName)
    : std::runtime_error("Cannot hook the module \"" + moduleFileName +
                         "\" located into the shared-area.") {}

}  // namespace zentralog
