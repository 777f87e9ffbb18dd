// Reporting the exceptions that the program handles itself, when its catch block ends.
#ifndef REPORTER_PIPELINE_HANDLED_EXCEPTION_REPORT_H_
#define REPORTER_PIPELINE_HANDLED_EXCEPTION_REPORT_H_

namespace zentralog {

// Called when a catch block of the calling thread ends, while its exception is still the
// one being handled. When capture is active, `ReportHandledExceptions` is on and the thread
// has reported nothing since its last raise, marks the thread as reported and hands the
// exception to HandleCapturedException as handled, with the raise stack copy. Nothing
// happens for a rethrow in progress (the handlers above end it), a foreign or unmanageable
// exception, a descendant of "EAbort", a thread the registry does not know (the reporter's
// own threads) and the reporter's own catch blocks (during a handling, a raise check, or
// while reporter locks are held). Never throws; with the option off it reads two words.
void reportEndingCatch();

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_HANDLED_EXCEPTION_REPORT_H_
