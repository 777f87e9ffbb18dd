// The action after an error: terminate the program, or restart it with its command line.
#ifndef REPORTER_PIPELINE_AFTER_ERROR_ACTION_H_
#define REPORTER_PIPELINE_AFTER_ERROR_ACTION_H_

#include <cstdint>

namespace zentralog {

class TZentraModuleOptions;

enum TAfterErrorAction : std::uint8_t {
  eaNone = 0,
  eaTerminate = 1,
  eaRestart = 2,
};

// While the reporter is active: marks an action as pending and stores it as
// `AfterErrorAction` of `optionsInForce`.
void RequestAfterErrorAction(TAfterErrorAction action, TZentraModuleOptions& optionsInForce);

bool isAfterErrorActionPending();

// Carries out the pending action (`AfterErrorAction` of `optionsInForce`): a restart starts
// the program again, in a session of its own, with the same arguments in the folder that
// was current at start-up; then the process ends at once with exit code 1. Returns when
// nothing is pending or the action is none.
void carryOutAfterErrorAction(const TZentraModuleOptions& optionsInForce);

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_AFTER_ERROR_ACTION_H_
