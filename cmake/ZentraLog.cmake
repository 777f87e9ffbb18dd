# zentralog_attach(<target> [OPTIONS <file>] [LOCATIONS <id>=<symbol>...])
#
# Gives an executable its reporter: links the reporter in (its start-up, the interposing
# definitions and the libraries behind them) and exports the program's symbols, so that the
# reporter's exports can be found. After every link of <target>, zlbuild writes the ZLDATA
# section (the options of <file>, "Name=Value" lines over the defaults, see
# tools/zlbuild/zlbuild.md), the locations table entries naming functions of <target>, and
# the version note (the target's name and the project's version). Changing <file> relinks
# <target>.
function(zentralog_attach target)
  cmake_parse_arguments(PARSE_ARGV 1 ZENTRALOG "" "OPTIONS" "LOCATIONS")
  if(ZENTRALOG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zentralog_attach: unexpected arguments ${ZENTRALOG_UNPARSED_ARGUMENTS}")
  endif()
  set(arguments)
  if(ZENTRALOG_OPTIONS)
    get_filename_component(options "${ZENTRALOG_OPTIONS}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND arguments --options "${options}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${options}")
  endif()
  foreach(location IN LISTS ZENTRALOG_LOCATIONS)
    list(APPEND arguments --location "${location}")
  endforeach()
  set(version "${PROJECT_VERSION}")
  if(version STREQUAL "")
    set(version "1.0.0.0")
  endif()
  target_link_libraries(${target} PRIVATE zl_core_startup zl_core_interpose)
  project_non_call_exceptions(${target})
  project_export_symbols(${target})
  add_dependencies(${target} zlbuild)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND zlbuild ${arguments} --description "${target}" --module-version "${version}"
            "$<TARGET_FILE:${target}>"
    COMMENT "Writing the options block of ${target}"
    VERBATIM)
endfunction()
