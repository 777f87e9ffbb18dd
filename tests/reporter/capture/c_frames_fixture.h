/* A C frame between a C++ raise and its handler. */
#ifndef TESTS_REPORTER_CAPTURE_C_FRAMES_FIXTURE_H_
#define TESTS_REPORTER_CAPTURE_C_FRAMES_FIXTURE_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Calls `touch`, then `callback` through a function declared not to throw, in a scope
   with a cleanup: the call of `callback` lies outside the frame's call-site table. */
void callOutsideCleanupScope(void (*callback)(void*), void* argument, void (*touch)(int*));

#ifdef __cplusplus
}
#endif

#endif /* TESTS_REPORTER_CAPTURE_C_FRAMES_FIXTURE_H_ */
