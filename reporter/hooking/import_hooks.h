// Redirecting the import slots (GOT entries) through which a module calls other modules.
#ifndef REPORTER_HOOKING_IMPORT_HOOKS_H_
#define REPORTER_HOOKING_IMPORT_HOOKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/hooking/hooking.h"

namespace zentralog {

// Puts `newProcedure` into the import slots of the loaded module `moduleHandle` that lead
// to `previousProcedure` of `exportingModule`, and returns `previousProcedure` when at
// least one slot was patched, else nullptr.
//
// A slot matches when it holds `previousProcedure`, or when its symbol is the procedure
// (the part of `procedureName` after its last ".") and it belongs to the exporting module:
// by the symbol's version requirement, or by the module its current target lies in. The
// latter finds slots that lazy binding has not resolved yet. Unless `noRecord`, each patch
// is recorded so that finalisation undoes it.
//
// Raises EProcNull for a nil `previousProcedure`; EHookingError when the module is not
// loaded or has no import tables, or when nothing matched, unless `noError` (then nullptr).
void* HookImport(std::uintptr_t moduleHandle, const std::string& exportingModule,
                 void* previousProcedure, bool noRecord, bool noError,
                 const std::string& procedureName, void* newProcedure);

// Hooks `procedureName` of `exportingModule` in every listed module that is loaded (by
// full path or file name), recording each patch. `previousProcedure` receives the
// exporting module's own export of that name. True when any module was patched.
bool HookImportInModules(const std::vector<std::string>& moduleFileNames,
                         const std::string& exportingModule, bool noError, void*& previousProcedure,
                         void* newProcedure, const std::string& procedureName);

// Undoes one recorded import patch (no record, no error).
void RestoreImportSlots(const TSaveDLLProc& record);

}  // namespace zentralog

#endif  // REPORTER_HOOKING_IMPORT_HOOKS_H_
