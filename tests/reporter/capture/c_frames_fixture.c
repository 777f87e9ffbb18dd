/* C code built with -fexceptions, as parts of the C library are: a frame with a cleanup
   has an exception table read by the C personality, which lets an exception pass where
   the table has no entry. */
#include "tests/reporter/capture/c_frames_fixture.h"

static volatile int g_released;

static void release(int* value) {
  g_released += *value;
}

/* Declared not to throw, like the C library's functions, so that the compiler leaves the
   call out of the caller's call-site table. */
static void invoke(void (*callback)(void*), void* argument) __attribute__((nothrow, noinline));

static void invoke(void (*callback)(void*), void* argument) {
  callback(argument);
}

void callOutsideCleanupScope(void (*callback)(void*), void* argument, void (*touch)(int*)) {
  __attribute__((cleanup(release))) int guarded = 0;
  touch(&guarded);
  invoke(callback, argument);
  /* Work after the call keeps it from becoming a jump. */
  g_released += 1;
}
