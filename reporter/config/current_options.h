// The options object of the process's main module.
#ifndef REPORTER_CONFIG_CURRENT_OPTIONS_H_
#define REPORTER_CONFIG_CURRENT_OPTIONS_H_

#include "reporter/config/zentra_module_options_ex.h"

namespace zentralog {

// Registers the main module's options (owned by its module description) once the reporter
// has set up its modules list; null withdraws them (at shut-down).
void setMainModuleOptions(TZentraModuleOptionsEx* options);

// The main module's options. Throws EAssertionFailed while none are registered.
TZentraModuleOptionsEx& CurrentZentraLogOptions();

// The main module's options, or null while none are registered. Never throws.
TZentraModuleOptionsEx* registeredMainModuleOptions();

}  // namespace zentralog

#endif  // REPORTER_CONFIG_CURRENT_OPTIONS_H_
