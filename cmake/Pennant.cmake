# Helpers shared by every folder's CMakeLists.txt.

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# in a fixed (sorted) order. Folders can depend on targets of folders listed in
# PENNANT_FIRST, which are added before the rest.
function(pennant_add_subfolders)
  cmake_parse_arguments(ARG "" "" "FIRST" ${ARGN})
  foreach(dir IN LISTS ARG_FIRST)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
  file(GLOB children CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(dir IN_LIST ARG_FIRST)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# pennant_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per source folder; each test case becomes a CTest test.
# Test programs find the blank database template and the source and build folders
# through PENNANT_TEMPLATE_DB, PENNANT_SOURCE_DIR and PENNANT_BINARY_DIR, which the
# shared test main() sets from the build unless they are already set.
function(pennant_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT TARGET GTest::gmock)
    target_link_libraries(${name} PRIVATE gmock)
  endif()
  if(TARGET pennant_testsupport AND NOT name STREQUAL "pennant_testsupport")
    target_link_libraries(${name} PRIVATE pennant_testsupport)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# pennant_build_paths(<target> NAME=value ...)
# Paths a test or benchmark program finds its files and helper programs by (the
# blank template, golden files, the helpers it starts) as string macros of a
# header, BuildPaths.h, written for <target> alone into its build folder:
#   #define NAME "value"
# A source that uses one includes "BuildPaths.h". Compile definitions would
# carry the folder's absolute path into the compiler cache's key of every
# source of the target, so a clone in another folder would compile all of them
# again; the header changes only the keys of the sources that include it.
# Values may hold generator expressions ($<TARGET_FILE:helper>). A target may
# be named in more than one call; its header holds the macros of all of them.
function(pennant_build_paths target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "pennant_build_paths: no target ${target}")
  endif()
  foreach(pair IN LISTS ARGN)
    if(NOT pair MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      message(FATAL_ERROR "pennant_build_paths(${target}): \"${pair}\" is not NAME=value")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(value "${CMAKE_MATCH_2}")
    if(value MATCHES "[\"\\\\\n]")
      message(FATAL_ERROR "pennant_build_paths(${target}): the value of ${name} holds a quote, a backslash or a line break")
    endif()
    get_property(names TARGET ${target} PROPERTY PENNANT_BUILD_PATH_NAMES)
    if(name IN_LIST names)
      message(FATAL_ERROR "pennant_build_paths(${target}): ${name} is given twice")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY PENNANT_BUILD_PATH_NAMES ${name})
    set_property(TARGET ${target} APPEND PROPERTY PENNANT_BUILD_PATH_LINES "#define ${name} \"${value}\"")
  endforeach()
  get_property(scheduled TARGET ${target} PROPERTY PENNANT_BUILD_PATHS_FOLDER SET)
  if(NOT scheduled)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
    set_property(TARGET ${target} PROPERTY PENNANT_BUILD_PATHS_FOLDER ${folder})
    target_include_directories(${target} PRIVATE ${folder})
    # Written once the folder's CMakeLists.txt is done, with every call's macros.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _pennant_write_build_paths [[${target}]])")
  endif()
endfunction()

function(_pennant_write_build_paths target)
  get_property(folder TARGET ${target} PROPERTY PENNANT_BUILD_PATHS_FOLDER)
  get_property(lines TARGET ${target} PROPERTY PENNANT_BUILD_PATH_LINES)
  list(JOIN lines "\n" body)
  # file(GENERATE) rewrites the header only when its text changes, so a new
  # configure run compiles nothing again.
  file(GENERATE OUTPUT ${folder}/BuildPaths.h CONTENT
    "#pragma once\n// Made by the build for ${target}: where this build keeps the files and programs it uses.\n${body}\n")
endfunction()

# pennant_check_no_widgets(TARGETS <t>... FORBIDDEN <lib>...)
# Fails the configuration when one of TARGETS links, directly or through the
# libraries it links, one of FORBIDDEN. Keeps the core and the logic of the
# subsystems free of widgets and windows.
function(_pennant_link_closure target out_var)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    set(deps "")
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(dep MATCHES "^\\$<" OR dep STREQUAL "")
        continue()
      endif()
      list(APPEND queue ${dep})
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# The sources of a library (its SOURCES and the headers beside its .cpp files)
# that include a Qt Widgets header: "QtWidgets/..." or any header name that
# only the QtWidgets module has (<QDialog>, <QMessageBox>, ...). A link check
# cannot see a header-only use; this does.
function(_pennant_widget_includes files out_var)
  if(NOT DEFINED CACHE{PENNANT_WIDGET_HEADERS})
    get_target_property(widget_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    set(names "")
    foreach(dir IN LISTS widget_dirs)
      if(dir MATCHES "QtWidgets$" AND IS_DIRECTORY "${dir}")
        file(GLOB headers RELATIVE "${dir}" "${dir}/Q*")
        list(APPEND names ${headers})
      endif()
    endforeach()
    # Names that QtWidgets shares with the modules logic may use stay allowed.
    list(REMOVE_ITEM names QtWidgets QtWidgetsDepends QtWidgetsVersion)
    set(PENNANT_WIDGET_HEADERS "${names}" CACHE INTERNAL "Header names only the QtWidgets module has")
  endif()
  set(found "")
  foreach(file IN LISTS files)
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      if(header MATCHES "^QtWidgets/" OR header IN_LIST PENNANT_WIDGET_HEADERS)
        list(APPEND found "${file}: ${header}")
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(_pennant_target_files target out_var)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    list(APPEND files "${source}")
    string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
    if(NOT header STREQUAL source AND EXISTS "${header}")
      list(APPEND files "${header}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

function(pennant_check_no_widgets)
  cmake_parse_arguments(ARG "" "" "TARGETS;FORBIDDEN" ${ARGN})
  foreach(target IN LISTS ARG_TARGETS)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "layer check: no target ${target}")
    endif()
    _pennant_link_closure(${target} closure)
    foreach(bad IN LISTS ARG_FORBIDDEN)
      if(bad IN_LIST closure)
        message(FATAL_ERROR "layer check: ${target} links ${bad}; the core and the subsystems' logic link no widgets")
      endif()
    endforeach()
    _pennant_target_files(${target} files)
    _pennant_widget_includes("${files}" found)
    if(found)
      list(JOIN found "\n  " lines)
      message(FATAL_ERROR "layer check: ${target} includes widget headers; the core, the platform below the "
                          "windows and the subsystems' logic include none:\n  ${lines}")
    endif()
  endforeach()
endfunction()

# Configure-time checks that the guards above and [[nodiscard]] really bite,
# over the small fixtures in cmake/checks.
function(pennant_check_guards)
  # A widget header in logic is found, with and without the module prefix.
  set(fixtures "${PROJECT_SOURCE_DIR}/cmake/checks/widget_logic/Logic.cpp"
               "${PROJECT_SOURCE_DIR}/cmake/checks/widget_logic/Plain.h")
  _pennant_widget_includes("${fixtures}" found)
  list(LENGTH found count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "guard check: the widget-header check missed a fixture (found: ${found})")
  endif()

  # Ignoring the result of PostAndCommit does not compile; using it does.
  get_target_property(qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  set(flags -std=c++20 -fPIC -Werror=unused-result)
  foreach(fixture handled_result ignored_result)
    try_compile(compiled "${CMAKE_BINARY_DIR}/guard-checks/${fixture}"
      SOURCES "${PROJECT_SOURCE_DIR}/cmake/checks/${fixture}.cpp"
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src;${qt_includes}"
      COMPILE_DEFINITIONS ${flags}
      OUTPUT_VARIABLE output)
    set(${fixture}_compiled ${compiled})
  endforeach()
  if(NOT handled_result_compiled)
    message(FATAL_ERROR "guard check: the control fixture does not compile, so the check proves nothing")
  endif()
  if(ignored_result_compiled)
    message(FATAL_ERROR "guard check: ignoring the result of PostAndCommit compiles; it must not")
  endif()
  message(STATUS "Guard checks: widget headers in logic refused, ignored results refused")
endfunction()
