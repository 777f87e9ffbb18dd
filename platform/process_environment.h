// Setting the process's environment variables while other threads may read them.
#ifndef PLATFORM_PROCESS_ENVIRONMENT_H_
#define PLATFORM_PROCESS_ENVIRONMENT_H_

#include <span>
#include <string>
#include <vector>

namespace platform {

// The C library replaces the value of a variable that is already in the environment by
// storing one pointer into the environment array, and never frees the old text; only
// adding a variable can move the array, and a thread inside getenv at that moment would
// read freed memory. So the variables that are set while other threads run are added once
// (reserveEnvironmentVariables, while the process still has one thread), and from then on
// setEnvironmentVariable only replaces their values. Setters are serialised by the C
// library's own lock. Each value set stays allocated for the rest of the process.

// Adds each of `names` that is not in the environment yet, with an empty value. Call it
// while the process has a single thread. False when one could not be added (out of
// memory); the others are still added.
[[nodiscard]] bool reserveEnvironmentVariables(std::span<const char* const> names);

// Sets the variable `name` to `value` (cut at its first NUL character). Safe against
// threads reading the environment at the same time when `name` is reserved or already
// set. False when the C library fails (out of memory).
[[nodiscard]] bool setEnvironmentVariable(const char* name, const std::string& value);

// The environment to give a program that this process starts (posix_spawn, execve): every
// "NAME=value" entry of the process's environment except those longer than the system lets
// a new program take, which would make the start fail with E2BIG (a long report text
// published in a variable, for instance). The pointers point into the live environment and
// stay valid until a variable is removed; the list ends with a null pointer. Allocates, so
// a child of fork must be given a list built before the fork.
std::vector<char*> childEnvironment();

}  // namespace platform

#endif  // PLATFORM_PROCESS_ENVIRONMENT_H_
