// Splicing: redirecting a procedure by overwriting its entry with a jump, while a
// trampoline keeps its previous behaviour callable.
#ifndef REPORTER_HOOKING_PROCEDURE_SPLICE_H_
#define REPORTER_HOOKING_PROCEDURE_SPLICE_H_

#include <string>

#include "reporter/hooking/hooking.h"

namespace zentralog {

// Makes `procedure` jump to `newProcedure` and returns the trampoline: a copy of the
// procedure's first whole instructions (relocated) followed by a jump back, callable
// like the procedure was. Both addresses are first followed through import stubs.
// Splicing an address that is already spliced returns the existing trampoline.
//
// Raises EProcNull for a nil address and EHookingError (with `name`) when the code cannot
// be read, relocated or patched, or when no memory within ±2 GiB of the procedure is free.
// Other threads must not run the procedure's first bytes while they are overwritten.
void* SpliceProcedure(void* procedure, void* newProcedure, const std::string& name);

// Writes the saved entry bytes back and frees the trampoline; false when the address was
// not spliced.
bool UnspliceProcedure(void* procedure);

// Undoes one splice record (used by finalisation, which holds the lists itself).
void RestoreSplice(const TSpliceRecord& record);

}  // namespace zentralog

#endif  // REPORTER_HOOKING_PROCEDURE_SPLICE_H_
