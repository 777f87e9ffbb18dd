// The application framework's central exception handler and message display, redirected
// to the reporter.
#ifndef REPORTER_PIPELINE_FRAMEWORK_HOOKS_H_
#define REPORTER_PIPELINE_FRAMEWORK_HOOKS_H_

#include <cstdint>
#include <vector>

#include "reporter/config/options_block.h"

namespace zentralog {

// Splices the routines that the locations table names: id 0, the application object's
// `HandleException(QObject*)`, and id 1, its `ShowException(const std::exception&)`; both
// lie at `moduleBase` + 0x1000 + their offset. Ids missing from the table are left alone.
// Raises EHookingError when a routine cannot be spliced.
void installFrameworkHooks(std::uintptr_t moduleBase, const std::vector<BlockLocation>& locations);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_FRAMEWORK_HOOKS_H_
