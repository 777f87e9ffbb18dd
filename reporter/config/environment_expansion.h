// Expanding %Name% references to process environment variables in option texts.
#ifndef REPORTER_CONFIG_ENVIRONMENT_EXPANSION_H_
#define REPORTER_CONFIG_ENVIRONMENT_EXPANSION_H_

#include <string>
#include <string_view>

namespace zentralog {

// Replaces each %Name% whose variable is set by its value; a reference to an unset variable,
// "%%" and a lone "%" stay as written. The text ends at its first NUL character.
std::string expandEnvironmentReferences(std::string_view text);

}  // namespace zentralog

#endif  // REPORTER_CONFIG_ENVIRONMENT_EXPANSION_H_
