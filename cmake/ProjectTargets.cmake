# Helpers shared by the project's CMake files.

# Code of the application and the reporter may fault inside a frame that must still
# unwind (faults are turned into exceptions), so it is built with non-call exceptions.
function(project_non_call_exceptions target)
  target_compile_options(${target} PRIVATE -fnon-call-exceptions)
endfunction()

# reporter_library(<name> <source>... LINKS <library>...)
# One folder of the reporter as a static library: its sources, built with non-call exceptions,
# includes written from the project's root, and the libraries it builds on. LINKS is the
# folder's contract: the only reporter folders (and platform) its sources may include.
function(reporter_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  project_non_call_exceptions(${name})
endfunction()

# Executables export their symbols so that stack rows and hooks can name them.
function(project_export_symbols target)
  target_link_options(${target} PRIVATE -rdynamic)
endfunction()

# Gives a program that symbolizes the application's addresses the application's path
# (SYMBOLIZE_SUBJECT) and zlbuild's (ZLBUILD_PATH), both built before it.
function(symbolize_against_application target)
  target_compile_definitions(${target} PRIVATE
    SYMBOLIZE_SUBJECT="$<TARGET_FILE:especificacoes>" ZLBUILD_PATH="$<TARGET_FILE:zlbuild>")
  add_dependencies(${target} especificacoes zlbuild)
endfunction()

# The longest a test may run before CTest stops it as hung, in seconds. Every test gets it
# (or a TIMEOUT of its own) so that no wait inside a test can block the run.
set(PROJECT_TEST_TIMEOUT 300)

# Registers a GoogleTest executable with CTest, one CTest entry per test case, each with
# PROJECT_TEST_TIMEOUT; PROPERTIES given here come after it and may replace it.
include(GoogleTest)
function(project_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST ${arg_UNPARSED_ARGUMENTS}
    PROPERTIES TIMEOUT ${PROJECT_TEST_TIMEOUT} ${arg_PROPERTIES})
endfunction()
include(ZentraLog)
