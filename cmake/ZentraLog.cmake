# zentralog_attach(<target> [QT_WIDGETS] [OPTIONS <file>] [LOCATIONS <id>=<symbol>...])
#
# Gives an executable its reporter: links the reporter in (its start-up, the interposing
# definitions and the libraries behind them) and exports the program's symbols, so that the
# reporter's exports can be found. A program that uses Qt Widgets (QT_WIDGETS, or Qt6::Widgets
# among the libraries <target> links, directly or through its libraries, once its folder's
# CMakeLists.txt is read) also gets the reader of its active window and focused control, and
# the freeze watcher's call to its GUI thread.
# After every link of <target>, zlbuild writes the ZLDATA section (the options of <file>,
# "Name=Value" lines over the defaults, see tools/zlbuild/zlbuild.md), the locations table
# entries naming functions of <target>, and the version note (the target's name and the
# project's version). Changing <file> relinks <target>.
function(zentralog_attach target)
  cmake_parse_arguments(PARSE_ARGV 1 ZENTRALOG "QT_WIDGETS" "OPTIONS" "LOCATIONS")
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
  target_link_libraries(${target} PRIVATE zl_pipeline_startup zl_capture_interpose
                        zl_threads_interpose zl_watch_startup)
  if(ZENTRALOG_QT_WIDGETS)
    target_link_libraries(${target} PRIVATE zl_ui_qt zl_watch_qt)
  else()
    # A deferred call reads its arguments when it runs: the target's name is put in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _zentralog_link_window_texts [[${target}]])")
  endif()
  project_non_call_exceptions(${target})
  project_export_symbols(${target})
  add_dependencies(${target} zlbuild zentralog-ui)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND zlbuild ${arguments} --description "${target}" --module-version "${version}"
            "$<TARGET_FILE:${target}>"
    COMMENT "Writing the options block of ${target}"
    VERBATIM)
endfunction()

# True in <result> when one of <libraries>, or of the libraries the targets among them link
# for their users, is Qt Widgets.
function(_zentralog_links_qt_widgets result)
  set(pending ${ARGN})
  set(seen)
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending library)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
    if(library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${library}")
    if(library STREQUAL "Qt6::Widgets" OR library STREQUAL "Qt::Widgets")
      set(found TRUE)
    elseif(TARGET "${library}")
      get_target_property(interface "${library}" INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND pending ${interface})
      endif()
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Links the active-window reader into <target> when the target uses Qt Widgets; runs after
# the target's folder has declared all its libraries.
function(_zentralog_link_window_texts target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  _zentralog_links_qt_widgets(widgets ${libraries})
  if(widgets AND TARGET zl_ui_qt)
    target_link_libraries(${target} PRIVATE zl_ui_qt zl_watch_qt)
  endif()
endfunction()
