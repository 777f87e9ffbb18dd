// Turns the name of an exported function into unit, class and procedure.
#ifndef REPORTER_DEBUGINFO_EXPORT_NAME_PARSER_H_
#define REPORTER_DEBUGINFO_EXPORT_NAME_PARSER_H_

#include <string>
#include <string_view>

#include "reporter/debuginfo/code_location.h"

namespace zentralog {

struct ExportNameParts {
  TDetailLevel detail = dlModule;
  std::string unitName;
  std::string className;
  std::string procedureName;
};

// Dotted names ("Unit1.DoWork", "Unit1.TWorker.Run") give a unit with ".pas" (dlUnit);
// "@"-decorated names ("@Unit1@TWorker@Run$qqrv") are undecorated first; Itanium-mangled
// names are demangled and split into class "ns::Class" and procedure "method"
// (dlProcedure); any other name without "." is the procedure (dlProcedure), except names
// starting with "?", which say nothing (dlModule).
ExportNameParts parseExportName(std::string_view name);

}  // namespace zentralog

#endif  // REPORTER_DEBUGINFO_EXPORT_NAME_PARSER_H_
