// Builds what the report pages show from the pipeline's composed report.
#ifndef REPORTER_PAGES_REPORT_PAGES_BUILDER_H_
#define REPORTER_PAGES_REPORT_PAGES_BUILDER_H_

#include <string_view>

#include "reporter/pages/report_pages_data.h"
#include "reporter/report/bug_report.h"
#include "reporter/report/captured_report.h"

namespace zentralog {

class TZentraModuleOptions;

// The pages of one handled exception: the general part, assembler listing and CPU section
// of `pieces`, the call-stack, modules and processes rows of `report` with the texts,
// switches and column widths' defaults of `options`. The call-stack rows' modules must still
// be alive (they give the module type and compilation date).
ReportPagesData buildReportPagesData(const ComposedReport& pieces, const CapturedReport& report,
                                     const TZentraModuleOptions& options);

// The faces and size for the character set: Western (0) gets "Verdana", "Lucida Console"
// and "Tahoma" at 8 points, any other "MS Sans Serif", "Courier New" and "Courier New" at 10.
PageFonts pageFontsFor(int charset);

// The character set number of a code set name as the system reports it ("UTF-8",
// "ISO-8859-2", "KOI8-R", ...); 0 (Western) for UTF-8, ASCII and the Western sets, 1 for a
// name it does not know.
int charsetOfCodeset(std::string_view codeset);

}  // namespace zentralog

#endif  // REPORTER_PAGES_REPORT_PAGES_BUILDER_H_
