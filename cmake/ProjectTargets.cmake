# Helpers shared by the project's CMake files.

# Code of the application and the reporter may fault inside a frame that must still
# unwind (faults are turned into exceptions), so it is built with non-call exceptions.
function(project_non_call_exceptions target)
  target_compile_options(${target} PRIVATE -fnon-call-exceptions)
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

# Registers a GoogleTest executable with CTest, one CTest entry per test case.
include(GoogleTest)
function(project_gtest target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST ${ARGN})
endfunction()
include(ZentraLog)
