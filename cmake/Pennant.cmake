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
      LABELS ${name}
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

# The link closure of a target: every library it links, directly or through
# the libraries it links.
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
  set(files "")
  get_target_property(imported ${target} IMPORTED)
  get_target_property(sources ${target} SOURCES)
  if(imported OR NOT sources)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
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

# Every library target defined in <dir> and the folders below it.
function(_pennant_library_targets dir out_var)
  set(found "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "_LIBRARY$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _pennant_library_targets("${subdir}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# True when <target> is a window library: it is named *_forms, is one of
# WINDOWS, or every source it has lives in a forms/ folder.
function(_pennant_is_window target windows out_var)
  set(result FALSE)
  if(target IN_LIST windows OR target MATCHES "_forms$")
    set(result TRUE)
  elseif(TARGET ${target})
    get_target_property(dir ${target} SOURCE_DIR)
    _pennant_target_files(${target} files)
    if(dir MATCHES "/forms(/|$)")
      set(result TRUE)
    elseif(files)
      set(result TRUE)
      foreach(file IN LISTS files)
        if(NOT file MATCHES "/forms/")
          set(result FALSE)
        endif()
      endforeach()
    endif()
  endif()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# Splits <targets> into the logic libraries (checked) and the window libraries
# (forbidden to them); Qt6::Widgets is always forbidden. A library is logic
# unless it is a window library, so a new one is checked without being listed.
function(_pennant_split_layers targets windows logic_var forbidden_var)
  set(logic "")
  set(forbidden Qt6::Widgets)
  foreach(target IN LISTS targets)
    _pennant_is_window(${target} "${windows}" is_window)
    if(is_window)
      list(APPEND forbidden ${target})
    else()
      list(APPEND logic ${target})
    endif()
  endforeach()
  foreach(window IN LISTS windows)
    if(NOT window IN_LIST forbidden)
      list(APPEND forbidden ${window})
    endif()
  endforeach()
  set(${logic_var} ${logic} PARENT_SCOPE)
  set(${forbidden_var} ${forbidden} PARENT_SCOPE)
endfunction()

# Every header below <root> that belongs to the logic: not in a forms/ folder,
# not one a window library lists or pairs with its sources, and not in a
# folder that holds window sources only. Header-only logic, which no target
# lists, is found this way too.
function(_pennant_logic_headers root logic windows out_var)
  set(logic_dirs "")
  foreach(target IN LISTS logic)
    _pennant_target_files(${target} files)
    foreach(file IN LISTS files)
      get_filename_component(file_dir "${file}" DIRECTORY)
      list(APPEND logic_dirs "${file_dir}")
    endforeach()
  endforeach()
  set(window_files "")
  set(window_dirs "")
  foreach(window IN LISTS windows)
    if(TARGET ${window})
      _pennant_target_files(${window} files)
      list(APPEND window_files ${files})
      foreach(file IN LISTS files)
        get_filename_component(file_dir "${file}" DIRECTORY)
        list(APPEND window_dirs "${file_dir}")
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES window_dirs)
  if(logic_dirs)
    list(REMOVE_ITEM window_dirs ${logic_dirs})
  endif()
  file(GLOB_RECURSE headers LIST_DIRECTORIES false "${root}/*.h" "${root}/*.hpp")
  set(found "")
  foreach(header IN LISTS headers)
    get_filename_component(header_dir "${header}" DIRECTORY)
    if(header MATCHES "/forms/" OR header IN_LIST window_files OR header_dir IN_LIST window_dirs)
      continue()
    endif()
    list(APPEND found "${header}")
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# The layer faults of <logic>: a forbidden library in a link closure, a widget
# header in a logic library's files or in one of <headers>.
function(_pennant_layer_faults logic forbidden headers out_var)
  set(faults "")
  foreach(target IN LISTS logic)
    _pennant_link_closure(${target} closure)
    foreach(bad IN LISTS forbidden)
      if(bad IN_LIST closure)
        list(APPEND faults "${target} links ${bad}")
      endif()
    endforeach()
    if(TARGET ${target})
      _pennant_target_files(${target} files)
      list(APPEND headers ${files})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  _pennant_widget_includes("${headers}" includes)
  foreach(include IN LISTS includes)
    list(APPEND faults "includes a widget header: ${include}")
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# pennant_check_no_widgets(WINDOWS <lib>...)
# Fails the configuration when a logic library under this folder links a
# window library or Qt6::Widgets, directly or through what it links, or when a
# logic file includes a widget header. The window libraries are WINDOWS plus
# every *_forms library and every library whose sources live in forms/;
# every other library here is logic, and so is every header outside the
# window folders, listed by a target or not.
function(pennant_check_no_widgets)
  cmake_parse_arguments(ARG "" "" "WINDOWS" ${ARGN})
  foreach(window IN LISTS ARG_WINDOWS)
    if(NOT TARGET ${window})
      message(FATAL_ERROR "layer check: no target ${window}")
    endif()
  endforeach()
  _pennant_library_targets("${CMAKE_CURRENT_SOURCE_DIR}" targets)
  _pennant_split_layers("${targets}" "${ARG_WINDOWS}" logic forbidden)
  _pennant_logic_headers("${CMAKE_CURRENT_SOURCE_DIR}" "${logic}" "${forbidden}" headers)
  _pennant_layer_faults("${logic}" "${forbidden}" "${headers}" faults)
  if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "layer check: the core, the platform below the windows and the subsystems' logic link "
                        "no widgets and no windows, and include no widget header:\n  ${lines}")
  endif()
  list(LENGTH logic logic_count)
  list(LENGTH headers header_count)
  message(STATUS "Layer check: ${logic_count} logic libraries and ${header_count} logic headers free of widgets")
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

  # A header-only logic header that no target lists is searched, and its
  # widget include found; a forms/ folder is left to the windows.
  set(root "${PROJECT_SOURCE_DIR}/cmake/checks/layers")
  _pennant_logic_headers("${root}" "" "" headers)
  if(NOT "${root}/logic/Counts.h" IN_LIST headers OR "${root}/forms/CountsForm.h" IN_LIST headers)
    message(FATAL_ERROR "guard check: the logic headers were not told from the forms (found: ${headers})")
  endif()
  _pennant_layer_faults("" "" "${headers}" faults)
  if(NOT faults MATCHES "logic/Counts.h: QTableView" OR faults MATCHES "Plain.h")
    message(FATAL_ERROR "guard check: the widget include of a header-only logic header was missed (found: ${faults})")
  endif()

  # A forms library is forbidden without being listed, and found when a logic
  # library links it through another.
  foreach(name logic middle sheets_forms)
    if(NOT TARGET pennant_guardcheck_${name})
      add_library(pennant_guardcheck_${name} INTERFACE IMPORTED)
    endif()
  endforeach()
  set_target_properties(pennant_guardcheck_logic PROPERTIES INTERFACE_LINK_LIBRARIES pennant_guardcheck_middle)
  set_target_properties(pennant_guardcheck_middle PROPERTIES
    INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:pennant_guardcheck_sheets_forms>")
  _pennant_split_layers("pennant_guardcheck_logic;pennant_guardcheck_middle;pennant_guardcheck_sheets_forms" ""
                        logic forbidden)
  if(NOT logic STREQUAL "pennant_guardcheck_logic;pennant_guardcheck_middle"
     OR NOT "pennant_guardcheck_sheets_forms" IN_LIST forbidden)
    message(FATAL_ERROR "guard check: a forms library was not told from the logic (logic: ${logic})")
  endif()
  _pennant_layer_faults("${logic}" "${forbidden}" "" faults)
  if(NOT faults MATCHES "pennant_guardcheck_logic links pennant_guardcheck_sheets_forms")
    message(FATAL_ERROR "guard check: a forms library in the link closure was missed (found: ${faults})")
  endif()

  # An include against the floors is found: a higher floor's header, a
  # neighbour's on the same floor, a window header in logic (in a forms/
  # folder or in a window folder), a higher floor's window in a window, a
  # header named bare and found through the include path; what a listed
  # exception names is let through, and an exception no longer met is a fault
  # of its own.
  set(root "${PROJECT_SOURCE_DIR}/cmake/checks/floors")
  set(floors "low side" high)
  _pennant_floor_faults("${root}" "${floors}" high/screens high/screens "" faults)
  set(expected "high/Calc.cpp -> high/forms/HighForm.h" "high/Calc.cpp -> high/screens/Screen.h"
               "low/Low.h -> side/Side.h" "low/Uses.cpp -> high/High.h" "low/Uses.cpp -> high/screens/Screen.h"
               "low/forms/LowForm.cpp -> high/forms/HighForm.h")
  list(SORT faults)
  if(NOT faults STREQUAL expected)
    message(FATAL_ERROR "guard check: the floor check found \"${faults}\", not \"${expected}\"")
  endif()
  _pennant_floor_faults("${root}" "${floors}" high/screens high/screens
                        "low/Uses.cpp -> high/High.h;low/Low.h -> high/High.h" faults)
  list(SORT faults)
  set(expected "an exception no longer met: low/Low.h -> high/High.h" "high/Calc.cpp -> high/forms/HighForm.h"
               "high/Calc.cpp -> high/screens/Screen.h" "low/Low.h -> side/Side.h"
               "low/Uses.cpp -> high/screens/Screen.h" "low/forms/LowForm.cpp -> high/forms/HighForm.h")
  if(NOT faults STREQUAL expected)
    message(FATAL_ERROR "guard check: the floor check's exceptions were not kept exact (found: ${faults})")
  endif()
  _pennant_floor_faults("${root}" "low high" "" "" "" faults)
  if(NOT faults MATCHES "the folder side is on no floor")
    message(FATAL_ERROR "guard check: a folder on no floor was missed (found: ${faults})")
  endif()

  # A window interface's method that opens a window one of its callers, a
  # window, could include is found (a lower floor's and the caller's own):
  # named in the method, run as a main command (named in the method or
  # passed by the caller), opened by a routine of the program, called by a
  # logic routine that a window calls (in the logic's source, or reached
  # through logic of another source and folder), or called from a window that includes
  # the interface through another header, or opened beside logic the caller
  # may call itself, or reached through the accessor of the interface's base
  # (named otherwise), or through logic the method calls that calls another
  # interface (two sources deep), or through an accessor that returns a
  # pointer logic holds; and a window a source of the program installs as a
  # function that a routine a window calls reads (handed as a lambda, as a
  # named routine, or to an installer that is a static member of a logic
  # type). One of a higher floor, one
  # called by logic alone, one nobody calls and one opened for the work of a
  # floor the caller may not include are what the interface is for, a routine
  # of the program outside an interface opens what it likes, and a window
  # that calls only a routine that reads nothing of the installed function
  # has no detour.
  set(root "${PROJECT_SOURCE_DIR}/cmake/checks/doors")
  set(floors low high top app)
  set(detours
      "app/HighWindows.cpp: HighOuterWindows::bounceLow -> Withdraw() -> LowOuterWindows::pickLowNumber -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::pickLowCode -> low/forms/LowForm.h (from high/forms/HighForm.cpp through ChooseCode)"
      "app/HighWindows.cpp: HighOuterWindows::pickLowCode -> low/forms/LowForm.h (from high/forms/HighForm.cpp through PickCode)"
      "app/HighWindows.cpp: HighOuterWindows::runCommand -> MainCommand::HighList -> high/forms/HighForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showHigh -> high/forms/HighForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showLow -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showLowAgain -> low/forms/LowForm.h (from high/forms/OtherForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showLowForCode -> PickCode() -> HighOuterWindows::pickLowCode -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showLowForCode -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showLowList -> MainCommand::LowList -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighOuterWindows::showLowThroughHelper -> OpenLowThroughHelper() -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/HighWindows.cpp: HighRunHooks::waitLow -> low/forms/LowForm.h (from high/forms/HighForm.cpp through Merge)"
      "app/LowWindows.cpp: LowOuterWindows::peekLowNumber -> low/forms/LowForm.h (from high/forms/HighForm.cpp through PeekLowNumber)"
      "app/LowWindows.cpp: LowOuterWindows::pickLowNumber -> low/forms/LowForm.h (from high/forms/HighForm.cpp through Withdraw)"
      "app/LowWindows.cpp: SetCountWindow -> OpenCountWindow() -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/LowWindows.cpp: SetProgressWindow -> low/forms/LowForm.h (from high/forms/HighForm.cpp)"
      "app/LowWindows.cpp: SetWindow -> low/forms/LowForm.h (from high/forms/HighForm.cpp)")
  _pennant_door_faults("${root}" "${floors}" app app "" faults)
  list(SORT faults)
  if(NOT faults STREQUAL detours)
    message(FATAL_ERROR "guard check: the door check found \"${faults}\", not \"${detours}\"")
  endif()
  _pennant_door_faults("${root}" "${floors}" app app
                       "app/HighWindows.cpp: HighOuterWindows::showLow -> low/forms/LowForm.h (from high/forms/HighForm.cpp);app/HighWindows.cpp: HighOuterWindows::showLowFromLogic -> low/forms/LowForm.h (from high/Routine.cpp)"
                       faults)
  list(SORT faults)
  set(expected "${detours}")
  list(REMOVE_ITEM expected
       "app/HighWindows.cpp: HighOuterWindows::showLow -> low/forms/LowForm.h (from high/forms/HighForm.cpp)")
  list(INSERT expected 0
       "an exception no longer met: app/HighWindows.cpp: HighOuterWindows::showLowFromLogic -> low/forms/LowForm.h (from high/Routine.cpp)")
  if(NOT faults STREQUAL expected)
    message(FATAL_ERROR "guard check: the door check's exceptions were not kept exact (found: ${faults})")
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
  message(STATUS "Guard checks: widget headers in logic (header-only too) refused, forms libraries in logic "
                 "refused, includes against the floors refused, detours through the window interfaces and installed "
                 "functions refused, ignored results refused")
endfunction()

# The error boxes shown below <root> outside the windows: a call of one of
# <names> (a routine that shows the box: written as "<name>(", a line's
# comment left out), or a name of <names> with "::" in it written anywhere
# (the dialogs' error icon, whichever routine shows it), in a source that is
# not a window file (see _pennant_floor_of). Logic raises, and the window that
# called it shows the box; <homes> (files relative to <root>) define the box
# and are left out. Each fault reads "<source>: <name>"; those in
# <exceptions> are left out, and an exception no longer met is a fault too.
function(_pennant_box_faults root window_folders names homes exceptions out_var)
  set(found "")
  list(JOIN names "|" alternatives)
  file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/*.h" "${root}/*.hpp" "${root}/*.cpp")
  foreach(source IN LISTS sources)
    if(source IN_LIST homes)
      continue()
    endif()
    _pennant_floor_of("${source}" "" "${window_folders}" floor window)
    if(window)
      continue()
    endif()
    file(STRINGS "${root}/${source}" lines REGEX "(${alternatives})")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      foreach(name IN LISTS names)
        if(name MATCHES "::")
          set(use "(^|[^A-Za-z0-9_])(${name})([^A-Za-z0-9_]|$)")
        else()
          set(use "(^|[^A-Za-z0-9_.>])(${name})[ \t]*\\(")
        endif()
        if(code MATCHES "${use}" AND NOT "${source}: ${name}" IN_LIST found)
          list(APPEND found "${source}: ${name}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  _pennant_faults_left("${found}" "${exceptions}" faults)
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# pennant_check_boxes(WINDOW_FOLDERS <folder>... NAMES <routine>... HOMES <file>... EXCEPTIONS <fault>...)
# Fails the configuration when logic below this folder shows an error box
# (calls one of NAMES, or names the error icon, a name of NAMES with "::")
# instead of raising for the window that called it.
# WINDOW_FOLDERS and forms/ folders hold the windows; HOMES are the files that
# define the box; EXCEPTIONS lists faults ("<source>: <name>") let through.
function(pennant_check_boxes)
  cmake_parse_arguments(ARG "" "" "WINDOW_FOLDERS;NAMES;HOMES;EXCEPTIONS" ${ARGN})
  # The fixture, over the NAMES given: a call in logic of each routine that
  # shows the box (a refusal's and a right's too) is found, and so is the
  # error icon a message is shown with; one in a comment, in a window, in a
  # window folder, in a home, of a routine that only ends in the name or of
  # another icon is not; an exception no longer met is a fault.
  _pennant_box_faults("${PROJECT_SOURCE_DIR}/cmake/checks/boxes" screens "${ARG_NAMES}" "logic/Box.cpp"
                      "logic/Gone.cpp: ShowErrorMessage" faults)
  list(SORT faults)
  set(expected "an exception no longer met: logic/Gone.cpp: ShowErrorMessage" "logic/Icon.cpp: Icon::Error"
               "logic/Logic.cpp: RunCommand" "logic/Logic.cpp: ShowErrorMessage" "logic/Refusal.cpp: ShowRefusal"
               "logic/Rights.cpp: AllowedWrite")
  if(NOT faults STREQUAL expected)
    message(FATAL_ERROR "guard check: the box check found \"${faults}\", not \"${expected}\"")
  endif()
  _pennant_box_faults("${CMAKE_CURRENT_SOURCE_DIR}" "${ARG_WINDOW_FOLDERS}" "${ARG_NAMES}" "${ARG_HOMES}"
                      "${ARG_EXCEPTIONS}" faults)
  if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "box check: logic raises and the window that called it shows the error box; "
                        "these show it themselves:\n  ${lines}")
  endif()
  message(STATUS "Box check: logic shows no error box")
endfunction()

# The floor of <path> (relative to the source root): the index of the floor
# that lists its first folder in <floors> (-1 when none does), and whether it
# is a window file: one in a forms/ folder or under one of <window_folders>.
function(_pennant_floor_of path floors window_folders floor_var window_var)
  string(REGEX MATCH "^[^/]+" folder "${path}")
  set(floor -1)
  set(index 0)
  foreach(entry IN LISTS floors)
    string(REPLACE " " ";" names "${entry}")
    if(folder IN_LIST names)
      set(floor ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(window FALSE)
  if(path MATCHES "(^|/)forms/")
    set(window TRUE)
  endif()
  foreach(dir IN LISTS window_folders)
    if(path MATCHES "^${dir}/")
      set(window TRUE)
    endif()
  endforeach()
  set(${floor_var} ${floor} PARENT_SCOPE)
  set(${window_var} ${window} PARENT_SCOPE)
endfunction()

# The includes of the sources below <root> that run against the floors: a
# header of a folder on a higher floor, of another folder on the same floor,
# or a window header included by logic. A header is found as the compiler
# finds it: beside the source, below <root>, or below one of
# <include_folders> (the other folders on the include path, relative to
# <root>), so a bare name escapes nothing. Each fault reads
# "<source> -> <header>", both relative to <root>; those in <exceptions> are
# left out. A folder under <root> on no floor is a fault too, and so is an
# exception that is no longer met, so the list keeps only what is left to do.
function(_pennant_floor_faults root floors window_folders include_folders exceptions out_var)
  set(faults "")
  file(GLOB children RELATIVE "${root}" "${root}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${root}/${child}")
      _pennant_floor_of("${child}/" "${floors}" "" floor window)
      if(floor EQUAL -1)
        list(APPEND faults "the folder ${child} is on no floor")
      endif()
    endif()
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/*.h" "${root}/*.hpp" "${root}/*.cpp")
  foreach(source IN LISTS sources)
    _pennant_floor_of("${source}" "${floors}" "${window_folders}" floor window)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    file(STRINGS "${root}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" written "${line}")
      # Where the compiler finds it: beside the source (a quoted include), then
      # the source root, then the other folders on the include path.
      get_filename_component(source_dir "${source}" DIRECTORY)
      set(header "")
      foreach(dir IN ITEMS "${source_dir}" "" ${include_folders})
        if(dir STREQUAL "")
          set(candidate "${written}")
        else()
          set(candidate "${dir}/${written}")
        endif()
        if(EXISTS "${root}/${candidate}" AND NOT IS_DIRECTORY "${root}/${candidate}")
          file(RELATIVE_PATH header "${root}" "${root}/${candidate}")
          break()
        endif()
      endforeach()
      if(header STREQUAL "")
        continue()
      endif()
      _pennant_floor_of("${header}" "${floors}" "${window_folders}" header_floor header_window)
      string(REGEX MATCH "^[^/]+" header_folder "${header}")
      if(header_floor GREATER floor
         OR (header_floor EQUAL floor AND NOT header_folder STREQUAL folder)
         OR (header_window AND NOT window))
        list(APPEND faults "${source} -> ${header}")
      endif()
    endforeach()
  endforeach()
  _pennant_faults_left("${faults}" "${exceptions}" faults)
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# The faults of <found> that <exceptions> does not list, and each exception
# that names no fault found ("an exception no longer met: ..."), into <out_var>.
function(_pennant_faults_left found exceptions out_var)
  set(faults "")
  foreach(fault IN LISTS found)
    if(NOT fault IN_LIST exceptions)
      list(APPEND faults "${fault}")
    endif()
  endforeach()
  foreach(exception IN LISTS exceptions)
    if(NOT exception IN_LIST found)
      list(APPEND faults "an exception no longer met: ${exception}")
    endif()
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# pennant_check_floors(FLOORS <floor>... WINDOW_FOLDERS <folder>... INCLUDE_FOLDERS <folder>...
#                      EXCEPTIONS <fault>...)
# Fails the configuration when a source below this folder includes a header
# against the order of the floors. FLOORS lists the floors from the lowest up;
# a floor names one folder or several (separated by spaces), and folders on
# one floor include nothing of each other. A source includes headers of its
# own folder and of the folders on lower floors. Window files (those in a
# forms/ folder and those under WINDOW_FOLDERS) are on the floor of their
# folder too: a window may include the logic and the windows of its own and
# lower floors; logic never includes a window header, of any floor.
# INCLUDE_FOLDERS lists the folders on the include path besides this one, so
# a header named bare is found where the compiler finds it. EXCEPTIONS lists
# faults ("<source> -> <header>") let through for now.
function(pennant_check_floors)
  cmake_parse_arguments(ARG "" "" "FLOORS;WINDOW_FOLDERS;INCLUDE_FOLDERS;EXCEPTIONS" ${ARGN})
  _pennant_floor_faults("${CMAKE_CURRENT_SOURCE_DIR}" "${ARG_FLOORS}" "${ARG_WINDOW_FOLDERS}"
                        "${ARG_INCLUDE_FOLDERS}" "${ARG_EXCEPTIONS}" faults)
  if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "floor check: a folder includes only its own headers and those of the folders on lower "
                        "floors, and logic includes no window header:\n  ${lines}")
  endif()
  list(LENGTH ARG_FLOORS floor_count)
  message(STATUS "Floor check: every include follows the ${floor_count} floors")
endfunction()

# The detours through the program's window interfaces below <root>: a method
# of a class in <app> (a folder) that implements an interface
# <Name>OuterWindows and opens a window (a class or routine declared in a
# window header), while some caller of that method is a window that could
# include the header itself: a window of the header's folder or of a folder
# on a higher floor. The method opens the window when its body names it, in
# three ways:
# - directly: the window is declared in a window header its file includes;
# - through a routine of <app>: the body calls a routine defined at the start
#   of a line in a source of <app>, whose body names the window (declared in
#   a window header that source includes);
# - through logic: the body calls a routine of a logic source (with a header
#   beside it) that calls a method of another interface (through an accessor
#   of an interface header the source includes), itself or through other
#   routines of logic at any depth, and that method's implementation opens
#   the window ("<routine>() -> <other interface>::<method> -> ...");
# - through a main command: the body runs "Run(MainCommand::<Name>)", or runs
#   a command its caller passes ("Run(<variable>)": each MainCommand::<Name>
#   the caller names), and a source of <app> installs that command
#   ("<call>(MainCommand::<Name>, ...": up to the next such installation or
#   the end of the routine, with the lambdas of the routine it calls) with a
#   body that names the window, either way above.
# A body that names the window and also calls a logic routine (declared in a
# logic header its file includes) of a floor the caller may not include is
# no detour for that caller: the window only serves that work, which the
# caller cannot do itself. A caller that may include every logic routine the
# body calls still has the detour.
# The class implements every base of the interface too, whatever its name
# (a base of the class or of an interface, found in the header that defines
# it among those the naming file includes): each base with an accessor of its
# own is read as an interface of its own.
# A caller is a file below <root> that includes the interface's header,
# itself or through the headers it includes, and calls the method through
# the interface's accessor (declared in that header: "<Name>OuterWindows
# &<Accessor>();"), as "<Accessor>().<method>(" with or without its
# namespace, or through one that returns a pointer ("<Name>OuterWindows
# *<Accessor>();", held as "if (auto *w = <Accessor>()) w-><method>("). A
# caller that is logic (which includes no window) is the door
# of the windows that call its routine: a routine defined at the start of a
# line of the logic's source whose body makes the call, called by a window
# that includes the logic's header (itself or through others), or a routine
# of the same source that calls such a routine, or one of another logic
# source (with a header beside it) that includes such a routine's header and
# calls it (at any depth, across folders). A method
# called only by logic no window reaches that way, or by windows below the
# header's floor, is what the interface is for; so is what <app> calls or
# declares itself.
# A function installed in logic is a door too: a source of <app> calls a
# routine declared at the start of a line of a logic header, or as a static
# member of a class there, with a parameter of std::function (or of a type
# named for one: "using <Type> = std::function<...>"), handing it a lambda
# or a named routine of <app> that opens a window, either way above; a
# routine that calls what it is handed runs it and installs nothing. Its
# callers are the files that include the header and call a routine of the
# source beside it that reads what the installer keeps (whose body names a
# name the installer's body names besides its parameters; string literals
# name nothing), and the windows that reach such a logic file's routines as
# above. Each fault reads
# "<source>: <interface>::<method> -> [MainCommand::<Name> -> ][<routine>() ->
# ]<header> (from <caller>[ through <logic routine>])", or "<source>:
# <installer> -> ..." for an installed function, relative to <root>;
# those in <exceptions> are left out, and an exception no longer met is a
# fault too.
function(_pennant_door_faults root floors window_folders app exceptions out_var)
  set(faults "")
  file(GLOB_RECURSE interface_headers RELATIVE "${root}" "${root}/*OuterWindows.h")
  file(GLOB_RECURSE tree RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
  # What each file includes below <root> (as written from <root>, or beside it).
  foreach(file IN LISTS tree)
    string(MAKE_C_IDENTIFIER "${file}" id)
    file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(dir "${file}" DIRECTORY)
    set(resolved "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" written "${line}")
      if(EXISTS "${root}/${written}" AND NOT IS_DIRECTORY "${root}/${written}")
        list(APPEND resolved "${written}")
      elseif(NOT dir STREQUAL "" AND EXISTS "${root}/${dir}/${written}")
        list(APPEND resolved "${dir}/${written}")
      endif()
    endforeach()
    set(_pennant_includes_${id} "${resolved}")
  endforeach()
  # The routines of <app>, and the windows each command's installation opens.
  file(GLOB sources RELATIVE "${root}" "${root}/${app}/*.cpp")
  set(helpers "")
  foreach(source IN LISTS sources)
    _pennant_routines("${root}" "${source}" _pennant_helper names)
    list(APPEND helpers ${names})
  endforeach()
  list(REMOVE_DUPLICATES helpers)
  set(commands "")
  foreach(source IN LISTS sources)
    file(READ "${root}/${source}" text)
    string(REGEX MATCHALL "[A-Za-z0-9_]+\\([ \t\n]*MainCommand::[A-Za-z0-9_]+[ \t\n]*," installs "${text}")
    set(from 0)
    foreach(install IN LISTS installs)
      string(SUBSTRING "${text}" ${from} -1 rest)
      string(FIND "${rest}" "${install}" at)
      math(EXPR from "${from} + ${at} + 1")
      string(SUBSTRING "${rest}" ${at} -1 body)
      string(LENGTH "${install}" length)
      string(SUBSTRING "${body}" ${length} -1 after)
      set(end -1)
      if(after MATCHES "[A-Za-z0-9_]+\\([ \t\n]*MainCommand::[A-Za-z0-9_]+[ \t\n]*,")
        string(FIND "${after}" "${CMAKE_MATCH_0}" end)
      endif()
      string(FIND "${after}" "\n}" routine_end)
      if(end EQUAL -1 OR (routine_end GREATER -1 AND routine_end LESS end))
        set(end ${routine_end})
      endif()
      if(end GREATER -1)
        string(SUBSTRING "${after}" 0 ${end} after)
      endif()
      # A lambda of the routine the installation calls goes with it (from
      # "auto <name> = [" to its end at the routine's indent).
      string(REGEX MATCHALL "[A-Za-z0-9_]+\\(" called "${after}")
      list(REMOVE_DUPLICATES called)
      foreach(name IN LISTS called)
        string(REGEX REPLACE "\\($" "" name "${name}")
        string(FIND "${text}" "auto ${name} = [" lambda)
        if(lambda GREATER -1)
          string(SUBSTRING "${text}" ${lambda} -1 lambda_body)
          string(FIND "${lambda_body}" "\n    };" lambda_end)
          if(lambda_end GREATER -1)
            string(SUBSTRING "${lambda_body}" 0 ${lambda_end} lambda_body)
          endif()
          string(APPEND after "\n${lambda_body}")
        endif()
      endforeach()
      string(REGEX MATCH "MainCommand::([A-Za-z0-9_]+)" ignored "${install}")
      set(command "${CMAKE_MATCH_1}")
      _pennant_body_windows("${root}" "${floors}" "${window_folders}" "${source}" "${after}" "${helpers}" opened)
      list(APPEND _pennant_command_${command} ${opened})
      list(APPEND commands "${command}")
    endforeach()
  endforeach()
  # The window files, read once (the windows that may call a logic routine).
  # The logic sources (with a header beside them), through which a window may
  # reach a routine that calls the interface.
  set(window_files "")
  set(logic_sources "")
  foreach(file IN LISTS tree)
    _pennant_floor_of("${file}" "${floors}" "${window_folders}" file_floor file_window)
    if(file_window)
      list(APPEND window_files "${file}")
    elseif(file MATCHES "\\.cpp$" AND NOT file MATCHES "^${app}/" AND NOT file_floor EQUAL -1)
      string(REGEX REPLACE "\\.cpp$" ".h" beside "${file}")
      if(EXISTS "${root}/${beside}")
        list(APPEND logic_sources "${file}")
      endif()
    endif()
  endforeach()
  # The texts of the windows and of the logic sources, read once for the
  # looks below.
  foreach(file IN LISTS window_files logic_sources)
    _pennant_read_once("${root}" "${file}" file_id)
  endforeach()
  # What each method of a class of <app> implementing an interface opens
  # ("_pennant_impl_opens_<interface>_<method>"), and the interface methods
  # each logic routine reaches ("_pennant_logic_reach_<routine>": the
  # "<interface>::<method>" it calls through an accessor of an interface
  # header it includes, itself or through other logic routines at any
  # depth), so that a method that calls such a routine opens what the other
  # interface's method opens. An accessor returns a reference or a pointer
  # ("if (auto *w = <Accessor>())" calls "w-><method>(").
  set(accessor_names "")
  set(interface_names "")
  foreach(header IN LISTS interface_headers)
    file(READ "${root}/${header}" header_text)
    string(REGEX MATCHALL "[A-Za-z0-9_]+OuterWindows[ \t]*[&*][ \t]*[A-Za-z0-9_]+\\(\\)" declared "${header_text}")
    foreach(declaration IN LISTS declared)
      string(REGEX REPLACE "^([A-Za-z0-9_]+)[ \t]*[&*][ \t]*([A-Za-z0-9_]+)\\(\\)$" "\\1" interface "${declaration}")
      string(REGEX REPLACE "^([A-Za-z0-9_]+)[ \t]*[&*][ \t]*([A-Za-z0-9_]+)\\(\\)$" "\\2" accessor "${declaration}")
      list(APPEND _pennant_accessors_of_${interface} "${accessor}")
      set(_pennant_interface_header_of_${interface} "${header}")
      list(APPEND accessor_names "${accessor}")
      list(APPEND interface_names "${interface}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES accessor_names)
  list(REMOVE_DUPLICATES interface_names)
  foreach(source IN LISTS sources)
    file(READ "${root}/${source}" text)
    string(REGEX MATCHALL "(struct|class)[ \t]+[A-Za-z0-9_]+[ \t\n]+(final[ \t\n]+)?:[^{;]*{" heads "${text}")
    foreach(head IN LISTS heads)
      _pennant_base_names("${head}" bases)
      set(implemented "")
      foreach(base IN LISTS bases)
        if(base IN_LIST interface_names)
          list(APPEND implemented "${base}")
        endif()
      endforeach()
      if(NOT implemented)
        continue()
      endif()
      _pennant_override_bodies("${text}" "${head}" _pennant_override methods)
      foreach(method IN LISTS methods)
        _pennant_body_windows("${root}" "${floors}" "${window_folders}" "${source}"
                              "${_pennant_override_${method}}" "${helpers}" opened)
        foreach(interface IN LISTS implemented)
          list(APPEND _pennant_impl_opens_${interface}_${method} ${opened})
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  set(reaching_routines "")
  if(accessor_names)
    list(JOIN accessor_names "|" accessor_pattern)
    foreach(file IN LISTS logic_sources)
      _pennant_read_once("${root}" "${file}" file_id)
      if(NOT _pennant_text_${file_id} MATCHES "(${accessor_pattern})\\(\\)")
        continue()
      endif()
      # The interfaces whose headers the source includes.
      _pennant_include_closure("${file}" closure)
      set(included "")
      foreach(interface IN LISTS interface_names)
        if("${_pennant_interface_header_of_${interface}}" IN_LIST closure)
          list(APPEND included "${interface}")
        endif()
      endforeach()
      _pennant_routines("${root}" "${file}" _pennant_reach "${file_id}_names")
      foreach(routine IN LISTS ${file_id}_names)
        set(routine_body "${_pennant_reach_${routine}}")
        string(REGEX MATCHALL "(${accessor_pattern})\\(\\)[ \t]*(\\.|->)[ \t]*[A-Za-z0-9_]+\\(" calls "${routine_body}")
        string(REGEX MATCHALL "(${accessor_pattern})\\(\\)" held "${routine_body}")
        if(held)
          string(REGEX MATCHALL "[a-z][A-Za-z0-9_]*->[A-Za-z0-9_]+\\(" through_pointer "${routine_body}")
          foreach(accessor_call IN LISTS held)
            foreach(pointer_call IN LISTS through_pointer)
              string(REGEX REPLACE "^.*->" "" method "${pointer_call}")
              list(APPEND calls "${accessor_call}.${method}")
            endforeach()
          endforeach()
        endif()
        foreach(call_text IN LISTS calls)
          string(REGEX REPLACE "\\(\\).*$" "" accessor "${call_text}")
          string(REGEX REPLACE "^.*(\\.|->)[ \t]*([A-Za-z0-9_]+)\\($" "\\2" method "${call_text}")
          string(REGEX REPLACE "\\($" "" method "${method}")
          foreach(interface IN LISTS included)
            if(accessor IN_LIST _pennant_accessors_of_${interface} AND DEFINED _pennant_impl_opens_${interface}_${method})
              list(APPEND _pennant_logic_reach_${routine} "${interface}::${method}")
              list(APPEND reaching_routines "${routine}")
            endif()
          endforeach()
        endforeach()
      endforeach()
    endforeach()
  endif()
  # Routines of logic that call such a routine reach what it reaches.
  set(grown TRUE)
  while(grown AND reaching_routines)
    set(grown FALSE)
    list(REMOVE_DUPLICATES reaching_routines)
    list(JOIN reaching_routines "|" reaching_pattern)
    foreach(file IN LISTS logic_sources)
      _pennant_read_once("${root}" "${file}" file_id)
      if(NOT _pennant_text_${file_id} MATCHES "[^A-Za-z0-9_.>](${reaching_pattern})\\(")
        continue()
      endif()
      _pennant_routines("${root}" "${file}" _pennant_reach "${file_id}_names")
      foreach(routine IN LISTS ${file_id}_names)
        foreach(inner IN LISTS reaching_routines)
          if(NOT inner STREQUAL routine AND _pennant_reach_${routine} MATCHES "[^A-Za-z0-9_.>]${inner}\\(")
            foreach(reach IN LISTS _pennant_logic_reach_${inner})
              if(NOT "${reach}" IN_LIST _pennant_logic_reach_${routine})
                list(APPEND _pennant_logic_reach_${routine} "${reach}")
                list(APPEND reaching_routines "${routine}")
                set(grown TRUE)
              endif()
            endforeach()
          endif()
        endforeach()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES reaching_routines)
  foreach(source IN LISTS sources)
    file(READ "${root}/${source}" text)
    string(REGEX MATCHALL "(struct|class)[ \t]+[A-Za-z0-9_]+[ \t\n]+(final[ \t\n]+)?:[^{;]*{" heads "${text}")
    foreach(head IN LISTS heads)
      # The interfaces the class implements: a base named <Name>OuterWindows,
      # the class's other bases and every base of theirs ("<name>|<header>").
      _pennant_base_names("${head}" bases)
      set(implements FALSE)
      set(queue "")
      foreach(base IN LISTS bases)
        if(base MATCHES "OuterWindows$")
          set(implements TRUE)
        endif()
        list(APPEND queue "${base}|${source}")
      endforeach()
      if(NOT implements)
        continue()
      endif()
      set(interfaces "")
      while(queue)
        list(POP_FRONT queue link)
        string(REGEX REPLACE "\\|.*$" "" base "${link}")
        string(REGEX REPLACE "^[^|]*\\|" "" named_in "${link}")
        _pennant_declaring_header("${root}" "${base}" "${named_in}" "${interface_headers}" base_header)
        if(base_header STREQUAL "" OR "${base}|${base_header}" IN_LIST interfaces)
          continue()
        endif()
        list(APPEND interfaces "${base}|${base_header}")
        file(READ "${root}/${base_header}" base_text)
        if(base_text MATCHES "(struct|class)[ \t]+${base}[ \t\n]+(final[ \t\n]+)?:[^{;]*{")
          _pennant_base_names("${CMAKE_MATCH_0}" inherited)
          foreach(name IN LISTS inherited)
            list(APPEND queue "${name}|${base_header}")
          endforeach()
        endif()
      endwhile()
      _pennant_override_bodies("${text}" "${head}" _pennant_method methods)
      foreach(interface_link IN LISTS interfaces)
        string(REGEX REPLACE "\\|.*$" "" interface "${interface_link}")
        string(REGEX REPLACE "^[^|]*\\|" "" interface_header "${interface_link}")
        file(READ "${root}/${interface_header}" interface_text)
        # Its accessors: one that returns a reference ("<Accessor>().<method>("),
        # and one that returns a pointer, which a caller holds
        # ("if (auto *w = <Accessor>()) w-><method>(").
        set(reference "")
        set(pointer "")
        if(interface_text MATCHES "${interface}[ \t]*&[ \t]*([A-Za-z0-9_]+)\\(\\)")
          set(reference "${CMAKE_MATCH_1}")
        endif()
        if(interface_text MATCHES "${interface}[ \t]*\\*[ \t]*([A-Za-z0-9_]+)\\(\\)")
          set(pointer "${CMAKE_MATCH_1}")
        endif()
        if(reference STREQUAL "" AND pointer STREQUAL "")
          continue()
        endif()
        set(accessor "${reference}")
        set(through "")
        set(uses "")
        if(NOT reference STREQUAL "")
          list(APPEND through "${reference}\\(\\)\\.")
          list(APPEND uses "${reference}\\(\\)\\.[A-Za-z0-9_]+\\(")
        endif()
        if(NOT pointer STREQUAL "")
          if(accessor STREQUAL "")
            set(accessor "${pointer}")
          endif()
          list(APPEND through "${pointer}\\(\\)->" "[a-z][A-Za-z0-9_]*->")
          list(APPEND uses "${pointer}\\(\\)")
        endif()
        list(JOIN through "|" through)
        list(JOIN uses "|" uses)
        # The files that include the interface (through others too) and call
        # through its accessor.
        set(calling "")
        foreach(file IN LISTS tree)
          file(STRINGS "${root}/${file}" calls REGEX "(^|[^A-Za-z0-9_])(${uses})")
          if(NOT calls)
            continue()
          endif()
          _pennant_include_closure("${file}" closure)
          if("${interface_header}" IN_LIST closure)
            list(APPEND calling "${file}")
          endif()
        endforeach()
        if(NOT calling)
          continue()
        endif()
        foreach(method IN LISTS methods)
          set(method_body "${_pennant_method_${method}}")
          # The windows among its callers, and those that reach it through a
          # logic routine ("<window> through <routine>").
          set(call "(^|[^A-Za-z0-9_])(${through})${method}\\(")
          _pennant_window_callers("${root}" "${floors}" "${window_folders}" "${calling}" "${call}" window_callers)
          if(NOT window_callers)
            continue()
          endif()
          # What the method opens: directly or through a routine of <app>
          # (whatever its caller), and through the commands it runs (per caller).
          _pennant_body_windows("${root}" "${floors}" "${window_folders}" "${source}" "${method_body}" "${helpers}"
                                opened)
          # And what another interface opens through a logic routine it calls.
          foreach(routine IN LISTS reaching_routines)
            if(method_body MATCHES "(^|[^A-Za-z0-9_.>])${routine}\\(")
              foreach(reach IN LISTS _pennant_logic_reach_${routine})
                string(REPLACE "::" "_" key "${reach}")
                foreach(entry IN LISTS _pennant_impl_opens_${key})
                  list(APPEND opened "${routine}() -> ${reach} -> ${entry}")
                endforeach()
              endforeach()
            endif()
          endforeach()
          string(REGEX MATCHALL "Run\\([ \t\n]*MainCommand::[A-Za-z0-9_]+" run_named "${method_body}")
          set(runs_passed FALSE)
          if(method_body MATCHES "Run\\([ \t\n]*[a-z][A-Za-z0-9_]*[ \t\n]*\\)")
            set(runs_passed TRUE)
          endif()
          foreach(caller IN LISTS window_callers)
            string(REGEX REPLACE " through .*$" "" caller_file "${caller}")
            if(caller_file MATCHES "^${app}/")
              continue() # the program opens what it likes
            endif()
            set(reached ${opened})
            set(run_commands "")
            foreach(run IN LISTS run_named)
              string(REGEX REPLACE "^.*MainCommand::" "" command "${run}")
              list(APPEND run_commands "${command}")
            endforeach()
            if(runs_passed)
              # The commands the caller passes to the method, when it names
              # each; every command the caller names when one call passes a
              # variable (or the caller reaches the method through logic).
              if(NOT DEFINED _pennant_named_commands_${method}_${caller_file})
                file(READ "${root}/${caller_file}" caller_text)
                string(REGEX MATCHALL "${accessor}\\(\\)\\.${method}\\([^)]*\\)" passes "${caller_text}")
                set(named "")
                set(passes_variable FALSE)
                foreach(pass IN LISTS passes)
                  if(pass MATCHES "MainCommand::([A-Za-z0-9_]+)")
                    list(APPEND named "MainCommand::${CMAKE_MATCH_1}")
                  else()
                    set(passes_variable TRUE)
                  endif()
                endforeach()
                if(passes_variable OR NOT passes)
                  string(REGEX MATCHALL "MainCommand::[A-Za-z0-9_]+" named "${caller_text}")
                endif()
                set(_pennant_named_commands_${method}_${caller_file} "${named}")
              endif()
              foreach(run IN LISTS _pennant_named_commands_${method}_${caller_file})
                string(REGEX REPLACE "^MainCommand::" "" command "${run}")
                list(APPEND run_commands "${command}")
              endforeach()
            endif()
            list(REMOVE_DUPLICATES run_commands)
            foreach(command IN LISTS run_commands)
              foreach(entry IN LISTS _pennant_command_${command})
                list(APPEND reached "MainCommand::${command} -> ${entry}")
              endforeach()
            endforeach()
            _pennant_reach_faults("${floors}" "${window_folders}" "${app}" "${source}" "${interface}::${method}"
                                  "${caller}" "${reached}" found)
            list(APPEND faults ${found})
          endforeach()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  # The installers of a std::function that a window of the program is handed
  # through: a routine declared at the start of a line of a logic header with
  # a parameter of std::function (or of a type named for one), called by a
  # source of <app> with a lambda that opens a window. Its callers are the
  # files that use a routine or class of the installer's source that reads
  # what the installer keeps (a name the installer's body writes besides its
  # parameters), and the windows that reach such a file's routines through
  # logic, as for an interface's method.
  set(function_types "std::function")
  foreach(file IN LISTS tree)
    if(file MATCHES "\\.h$")
      file(STRINGS "${root}/${file}" aliases REGEX "using[ \t]+[A-Za-z0-9_]+[ \t]*=[ \t]*std::function<")
      foreach(alias IN LISTS aliases)
        string(REGEX REPLACE "^.*using[ \t]+([A-Za-z0-9_]+)[ \t]*=.*$" "\\1" alias "${alias}")
        list(APPEND function_types "${alias}")
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES function_types)
  list(JOIN function_types "|" function_pattern)
  set(installers "")
  foreach(file IN LISTS tree)
    if(NOT file MATCHES "\\.h$" OR file MATCHES "OuterWindows\\.h$" OR file MATCHES "^${app}/")
      continue()
    endif()
    _pennant_floor_of("${file}" "${floors}" "${window_folders}" file_floor file_window)
    if(file_window OR file_floor EQUAL -1)
      continue()
    endif()
    file(READ "${root}/${file}" header_text)
    if(NOT header_text MATCHES "(${function_pattern})")
      continue()
    endif()
    # At the start of a line, or a static member of a class of the logic.
    string(REGEX MATCHALL "\n([ \t]+static[ \t]+)?[A-Za-z][A-Za-z0-9_:<>, *&]*[ *&][A-Za-z0-9_]+\\([^;{}]*\\)[^;{}()]*;"
           declarations
           "\n${header_text}")
    foreach(declaration IN LISTS declarations)
      string(REGEX MATCH "[ *&]([A-Za-z0-9_]+)\\(([^;{}]*)\\)" ignored "${declaration}")
      set(installer "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_2 MATCHES "(^|[^A-Za-z0-9_])(${function_pattern})([^A-Za-z0-9_]|$)")
        list(APPEND installers "${installer}|${file}")
      endif()
    endforeach()
  endforeach()
  foreach(installer IN LISTS installers)
    string(REGEX REPLACE "\\|.*$" "" name "${installer}")
    string(REGEX REPLACE "^[^|]*\\|" "" installer_header "${installer}")
    foreach(source IN LISTS sources)
      set(installer_call "(^|[^A-Za-z0-9_.>])${name}\\(")
      _pennant_calls_through("${root}" "${source}" installer_call "${installer_header}" installs)
      if(NOT installs)
        continue()
      endif()
      _pennant_read_once("${root}" "${source}" source_id)
      _pennant_installed_bodies("${_pennant_text_${source_id}}" "${name}" installed)
      _pennant_body_windows("${root}" "${floors}" "${window_folders}" "${source}" "${installed}" "${helpers}"
                            opened)
      if(NOT opened)
        continue()
      endif()
      _pennant_installed_readers("${root}" "${installer_header}" "${name}" readers)
      if(NOT readers)
        continue()
      endif()
      list(JOIN readers "|" reader_pattern)
      set(call "(^|[^A-Za-z0-9_.>])(${reader_pattern})[ \t]*\\(")
      string(REGEX REPLACE "\\.h$" ".cpp" installer_source "${installer_header}")
      set(calling "")
      foreach(file IN LISTS tree)
        if(file STREQUAL installer_header OR file STREQUAL installer_source OR file MATCHES "^${app}/")
          continue()
        endif()
        _pennant_calls_through("${root}" "${file}" call "${installer_header}" reads)
        if(reads)
          list(APPEND calling "${file}")
        endif()
      endforeach()
      _pennant_window_callers("${root}" "${floors}" "${window_folders}" "${calling}" "${call}" window_callers)
      foreach(caller IN LISTS window_callers)
        if(caller MATCHES "^${app}/")
          continue() # the program opens what it likes
        endif()
        _pennant_reach_faults("${floors}" "${window_folders}" "${app}" "${source}" "${name}" "${caller}"
                              "${opened}" found)
        list(APPEND faults ${found})
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  _pennant_faults_left("${faults}" "${exceptions}" faults)
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# The methods of the class whose head is <head> in <text> that override a
# base's: the class's body, from its head to the first "};" at the start of a
# line, cut from the line of one overriding signature to the next (so the
# return type goes with the method). Their names into <names_var>, and each
# body as <prefix>_<name> in the caller's scope (overloads' bodies joined).
function(_pennant_override_bodies text head prefix names_var)
  string(FIND "${text}" "${head}" start)
  string(SUBSTRING "${text}" ${start} -1 body)
  string(FIND "${body}" "\n};" end)
  if(end GREATER 0)
    string(SUBSTRING "${body}" 0 ${end} body)
  endif()
  string(REGEX MATCHALL "[A-Za-z0-9_]+\\([^()]*\\)[ \t\n]*(const[ \t\n]*)?override" signatures "${body}")
  set(names "")
  set(starts "")
  set(from 0)
  foreach(match IN LISTS signatures)
    string(SUBSTRING "${body}" ${from} -1 rest)
    string(FIND "${rest}" "${match}" at)
    math(EXPR at "${at} + ${from}")
    string(LENGTH "${match}" length)
    math(EXPR from "${at} + ${length}")
    string(SUBSTRING "${body}" 0 ${at} before)
    string(FIND "${before}" "\n" line_start REVERSE)
    math(EXPR at "${line_start} + 1")
    list(APPEND starts ${at})
    string(REGEX MATCH "^[A-Za-z0-9_]+" name "${match}")
    list(APPEND names "${name}")
  endforeach()
  list(APPEND starts -1)
  foreach(name IN LISTS names)
    set(${prefix}_${name} "")
  endforeach()
  set(index 0)
  foreach(name IN LISTS names)
    list(GET starts ${index} at)
    math(EXPR index "${index} + 1")
    list(GET starts ${index} next)
    if(next EQUAL -1)
      string(SUBSTRING "${body}" ${at} -1 method_body)
    else()
      math(EXPR length "${next} - ${at}")
      string(SUBSTRING "${body}" ${at} ${length} method_body)
    endif()
    set(${prefix}_${name} "${${prefix}_${name}}\n${method_body}")
    set(${prefix}_${name} "${${prefix}_${name}}" PARENT_SCOPE)
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()

# The names of the bases in the head of a class ("struct <Name> : <bases> {"),
# without their namespaces, access and template arguments, into <out_var>.
function(_pennant_base_names head out_var)
  string(REGEX REPLACE "^[^:]*:" "" list "${head}")
  string(REGEX REPLACE "{$" "" list "${list}")
  string(REGEX REPLACE "<[^<>]*>" "" list "${list}")
  string(REPLACE "," ";" parts "${list}")
  set(names "")
  foreach(part IN LISTS parts)
    string(REGEX REPLACE "(public|protected|private|virtual)[ \t\n]+" "" part "${part}")
    string(STRIP "${part}" part)
    string(REGEX REPLACE "^.*::" "" part "${part}")
    if(part MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      list(APPEND names "${part}")
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# The header below <root> that declares the class <name>, named in <from>: the
# window interface's header of that name among <interface_headers>, else the
# header among <from> and those it includes (itself or through others) that
# defines it; empty when none does.
function(_pennant_declaring_header root name from interface_headers out_var)
  foreach(candidate IN LISTS interface_headers)
    if(candidate MATCHES "(^|/)${name}\\.h$")
      set(${out_var} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  _pennant_include_closure("${from}" closure)
  if(from MATCHES "\\.h$")
    list(PREPEND closure "${from}")
  endif()
  foreach(header IN LISTS closure)
    if(NOT header MATCHES "\\.h$")
      continue()
    endif()
    file(STRINGS "${root}/${header}" defined REGEX "^[ \t]*(struct|class)[ \t]+${name}([ \t]*$|[ \t]*[:{]|[ \t]+final)")
    if(defined)
      set(${out_var} "${header}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} "" PARENT_SCOPE)
endfunction()

# The windows among <calling> (files below <root> whose text matches <call>,
# a regular expression), and "<window> through <routine>" for each window
# that reaches <call> through a logic routine: a routine of a logic caller's
# source that makes the call, or one of the same source or of another logic
# source (with a header beside it, including the routine's header) that
# calls such a routine, at any depth, called by a window that includes its
# header. Reads window_files, logic_sources and the _pennant_includes_<file>
# and _pennant_text_<file> lists of the caller's scope.
function(_pennant_window_callers root floors window_folders calling call out_var)
  set(window_callers "")
  foreach(file IN LISTS calling)
    _pennant_read_once("${root}" "${file}" file_id)
    if(NOT _pennant_text_${file_id} MATCHES "${call}")
      continue()
    endif()
    _pennant_floor_of("${file}" "${floors}" "${window_folders}" caller_floor caller_window)
    if(caller_window)
      list(APPEND window_callers "${file}")
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" ".h" logic_header "${file}")
    if(logic_header STREQUAL file OR NOT EXISTS "${root}/${logic_header}")
      continue()
    endif()
    _pennant_routines("${root}" "${file}" _pennant_logic routines)
    # The routines that make the call, and those of the same source that
    # reach one of them through the others, at any depth.
    set(reaching "")
    foreach(routine IN LISTS routines)
      if(_pennant_logic_${routine} MATCHES "${call}")
        list(APPEND reaching "${routine}")
      endif()
    endforeach()
    set(grown TRUE)
    while(grown)
      set(grown FALSE)
      foreach(routine IN LISTS routines)
        if(routine IN_LIST reaching)
          continue()
        endif()
        foreach(inner IN LISTS reaching)
          if(_pennant_logic_${routine} MATCHES "[^A-Za-z0-9_.>]${inner}\\(")
            list(APPEND reaching "${routine}")
            set(grown TRUE)
            break()
          endif()
        endforeach()
      endforeach()
    endwhile()
    # The routines of other logic sources that reach one of them, at any
    # depth and across folders ("<routine>|<its header>"): a source that
    # includes the routine's header and calls it.
    set(chain "")
    foreach(routine IN LISTS reaching)
      list(APPEND chain "${routine}|${logic_header}")
    endforeach()
    set(queue "${chain}")
    while(queue)
      list(POP_FRONT queue link)
      string(REGEX REPLACE "\\|.*$" "" routine "${link}")
      string(REGEX REPLACE "^[^|]*\\|" "" header "${link}")
      foreach(other IN LISTS logic_sources)
        _pennant_read_once("${root}" "${other}" other_id)
        string(FIND "${_pennant_text_${other_id}}" "${routine}(" at)
        if(at EQUAL -1 OR NOT _pennant_text_${other_id} MATCHES "[^A-Za-z0-9_.>]${routine}\\(")
          continue()
        endif()
        _pennant_include_closure("${other}" closure)
        if(NOT "${header}" IN_LIST closure)
          continue()
        endif()
        string(REGEX REPLACE "\\.cpp$" ".h" other_header "${other}")
        if(NOT DEFINED _pennant_routines_${other_id})
          _pennant_routines("${root}" "${other}" _pennant_chain_${other_id} names)
          set(_pennant_routines_${other_id} "${names}")
        endif()
        foreach(caller_routine IN LISTS _pennant_routines_${other_id})
          if("${caller_routine}|${other_header}" IN_LIST chain OR caller_routine STREQUAL routine)
            continue()
          endif()
          if(_pennant_chain_${other_id}_${caller_routine} MATCHES "[^A-Za-z0-9_.>]${routine}\\(")
            list(APPEND chain "${caller_routine}|${other_header}")
            list(APPEND queue "${caller_routine}|${other_header}")
          endif()
        endforeach()
      endforeach()
    endwhile()
    foreach(link IN LISTS chain)
      string(REGEX REPLACE "\\|.*$" "" routine "${link}")
      string(REGEX REPLACE "^[^|]*\\|" "" header "${link}")
      foreach(window IN LISTS window_files)
        set(routine_call "(^|[^A-Za-z0-9_.>])${routine}\\(")
        _pennant_calls_through("${root}" "${window}" routine_call "${header}" calls)
        if(calls)
          list(APPEND window_callers "${window} through ${routine}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${window_callers}" PARENT_SCOPE)
endfunction()

# The detours of <label> (in <source>) for <caller> (a window file, with
# " through <routine>" when it reaches the label through logic), over
# <reached>: the "<entry>|<logic headers>" the label opens. An entry is a
# detour when the caller could include the window's header (of a lower
# floor, or of the caller's own folder), unless the body that opens it calls
# logic of a floor the caller may not include. Into <out_var>.
function(_pennant_reach_faults floors window_folders app source label caller reached out_var)
  set(faults "")
  string(REGEX REPLACE " through .*$" "" caller_file "${caller}")
  _pennant_floor_of("${caller_file}" "${floors}" "${window_folders}" caller_floor caller_window)
  string(REGEX MATCH "^[^/]+" caller_folder "${caller_file}")
  foreach(reach IN LISTS reached)
    # "<entry>|<logic header>,...": the logic the body that opens it calls.
    string(FIND "${reach}" "|" bar)
    string(SUBSTRING "${reach}" 0 ${bar} entry)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${reach}" ${bar} -1 needs)
    string(REPLACE "," ";" needs "${needs}")
    string(REGEX REPLACE "^.* -> " "" header "${entry}")
    if(header MATCHES "^${app}/")
      continue() # the program's own routines, not a floor's window
    endif()
    set(beyond FALSE)
    foreach(need IN LISTS needs)
      _pennant_floor_of("${need}" "${floors}" "${window_folders}" need_floor need_window)
      string(REGEX MATCH "^[^/]+" need_folder "${need}")
      if(need_floor GREATER caller_floor
         OR (need_floor EQUAL caller_floor AND NOT need_folder STREQUAL caller_folder))
        set(beyond TRUE)
      endif()
    endforeach()
    if(beyond)
      continue() # the window serves work the caller may not do itself
    endif()
    _pennant_floor_of("${header}" "${floors}" "${window_folders}" header_floor header_window)
    string(REGEX MATCH "^[^/]+" header_folder "${header}")
    if(header_floor LESS caller_floor OR header_folder STREQUAL caller_folder)
      list(APPEND faults "${source}: ${label} -> ${entry} (from ${caller})")
    endif()
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# The arguments of each call of the routine <name> in <text> that hands it a
# lambda, one after another, into <out_var>; a call that hands it a named
# routine ("<name>(&<routine>)") reads as a call of that routine.
function(_pennant_installed_bodies text name out_var)
  set(bodies "")
  set(rest "${text}")
  while(rest MATCHES "(^|[^A-Za-z0-9_.>])${name}\\(")
    string(FIND "${rest}" "${CMAKE_MATCH_0}" at)
    string(LENGTH "${CMAKE_MATCH_0}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    # Up to the parenthesis that closes the call.
    string(LENGTH "${rest}" total)
    set(depth 1)
    set(position 0)
    while(depth GREATER 0 AND position LESS total)
      string(SUBSTRING "${rest}" ${position} 1 char)
      if(char STREQUAL "(")
        math(EXPR depth "${depth} + 1")
      elseif(char STREQUAL ")")
        math(EXPR depth "${depth} - 1")
      endif()
      math(EXPR position "${position} + 1")
    endwhile()
    string(SUBSTRING "${rest}" 0 ${position} arguments)
    if(arguments MATCHES "\\[[A-Za-z0-9_&=, \t*]*\\][ \t\n]*(\\(|{|mutable|->)")
      string(APPEND bodies "\n${arguments}")
    elseif(arguments MATCHES "^[ \t\n]*&?[ \t]*([A-Za-z_][A-Za-z0-9_:]*)[ \t\n]*\\)$")
      # A named routine: read as a call of it.
      string(REGEX REPLACE "^.*::" "" named "${CMAKE_MATCH_1}")
      string(APPEND bodies "\n${named}()")
    endif()
    string(SUBSTRING "${rest}" ${position} -1 rest)
  endwhile()
  set(${out_var} "${bodies}" PARENT_SCOPE)
endfunction()

# The routines and classes of the source beside <header> (below <root>) that
# read what its installer <name> keeps: those whose body names a name the
# installer's body names besides its parameters, the language's words and
# what another namespace qualifies. Into <out_var>; empty without a source.
function(_pennant_installed_readers root header name out_var)
  set(readers "")
  string(REGEX REPLACE "\\.h$" ".cpp" source "${header}")
  if(NOT EXISTS "${root}/${source}")
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  _pennant_routines("${root}" "${source}" _pennant_installer names)
  if(NOT name IN_LIST names)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  string(FIND "${_pennant_installer_${name}}" "{" open)
  string(SUBSTRING "${_pennant_installer_${name}}" 0 ${open} head)
  math(EXPR open "${open} + 1")
  string(SUBSTRING "${_pennant_installer_${name}}" ${open} -1 inner)
  set(skipped ${name} return auto const if else nullptr true false this static void int bool std)
  if(head MATCHES "${name}\\((.*)\\)")
    string(REPLACE "," ";" parameters "${CMAKE_MATCH_1}")
    foreach(parameter IN LISTS parameters)
      string(REGEX REPLACE "=.*$" "" parameter "${parameter}")
      if(parameter MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t\n]*$")
        list(APPEND skipped "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  # A routine that calls what it is handed runs it, and keeps nothing.
  set(parameter_names "${skipped}")
  list(REMOVE_ITEM parameter_names ${name} return auto const if else nullptr true false this static void int bool std)
  if(parameter_names)
    list(JOIN parameter_names "|" parameter_pattern)
    if(inner MATCHES "(^|[^A-Za-z0-9_.>])(${parameter_pattern})[ \t\n]*\\(")
      set(${out_var} "" PARENT_SCOPE)
      return()
    endif()
  endif()
  string(REGEX MATCHALL "(::)?[A-Za-z_][A-Za-z0-9_]*" words "${inner}")
  set(kept "")
  foreach(word IN LISTS words)
    if(NOT word MATCHES "^::" AND NOT word IN_LIST skipped)
      list(APPEND kept "${word}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kept)
  if(NOT kept)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  list(JOIN kept "|" kept_pattern)
  foreach(routine IN LISTS names)
    if(routine IN_LIST skipped OR routine IN_LIST kept)
      continue()
    endif()
    string(FIND "${_pennant_installer_${routine}}" "{" open)
    math(EXPR open "${open} + 1")
    string(SUBSTRING "${_pennant_installer_${routine}}" ${open} -1 routine_body)
    if(routine_body MATCHES "(^|[^A-Za-z0-9_.>])(${kept_pattern})([^A-Za-z0-9_]|$)")
      list(APPEND readers "${routine}")
    endif()
  endforeach()
  set(${out_var} "${readers}" PARENT_SCOPE)
endfunction()

# The headers below the root that <file> includes, itself or through the
# headers it includes, into <out_var> (from the _pennant_includes_<file>
# lists of the caller's scope).
# Reads <root>/<file> into _pennant_text_<id> of the caller's scope (its string
# literals emptied) unless an earlier look read it already; <id_var> is set to <id> (the file's name as an
# identifier). A macro, so that the text stays for the caller's later looks.
# Sets OUT_VAR true when FILE calls what the pattern in the variable CALL_VAR
# matches and includes HEADER, itself or through other headers. A macro, so
# that the texts read stay read for the caller.
macro(_pennant_calls_through root file call_var header out_var)
  set(${out_var} FALSE)
  _pennant_read_once("${root}" "${file}" _pennant_calls_id)
  if(_pennant_text_${_pennant_calls_id} MATCHES "${${call_var}}")
    _pennant_include_closure("${file}" _pennant_calls_closure)
    if("${header}" IN_LIST _pennant_calls_closure)
      set(${out_var} TRUE)
    endif()
  endif()
endmacro()

macro(_pennant_read_once root file id_var)
  string(MAKE_C_IDENTIFIER "${file}" ${id_var})
  if(NOT DEFINED _pennant_text_${${id_var}})
    file(READ "${root}/${file}" _pennant_text_${${id_var}})
    # Without the texts of its string literals: a caption that names a
    # routine calls nothing.
    string(REGEX REPLACE "\"([^\"\\\n]|\\\\.)*\"" "\"\"" _pennant_text_${${id_var}} "${_pennant_text_${${id_var}}}")
  endif()
endmacro()

function(_pennant_include_closure file out_var)
  set(seen "")
  set(queue "${file}")
  while(queue)
    list(POP_FRONT queue current)
    string(MAKE_C_IDENTIFIER "${current}" id)
    foreach(header IN LISTS _pennant_includes_${id})
      if(NOT header IN_LIST seen)
        list(APPEND seen "${header}")
        list(APPEND queue "${header}")
      endif()
    endforeach()
  endwhile()
  set(${out_var} "${seen}" PARENT_SCOPE)
endfunction()

# The routines defined at the start of a line in <file> (below <root>): their
# names into <names_var>, and for each the body as <prefix>_<name> and the
# file as <prefix>_<name>_file in the caller's scope (overloads' bodies joined).
function(_pennant_routines root file prefix names_var)
  file(READ "${root}/${file}" text)
  set(text "\n${text}")
  string(REGEX MATCHALL "\n[A-Za-z][A-Za-z0-9_:<>,*& \t]*[ \t*&:][A-Za-z0-9_]+\\([^;{}]*\\)[ \t\n]*(const[ \t\n]*)?{"
         heads "${text}")
  set(names "")
  foreach(head IN LISTS heads)
    if(NOT head MATCHES "[ \t*&:]([A-Za-z0-9_]+)\\(")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(FIND "${text}" "${head}" at)
    string(SUBSTRING "${text}" ${at} -1 body)
    string(FIND "${body}" "\n}" end)
    if(end GREATER 0)
      string(SUBSTRING "${body}" 0 ${end} body)
    endif()
    if(name IN_LIST names)
      set(body "${${prefix}_${name}}\n${body}")
    endif()
    list(APPEND names "${name}")
    set(${prefix}_${name} "${body}" PARENT_SCOPE)
    set(${prefix}_${name} "${body}")
    set(${prefix}_${name}_file "${file}" PARENT_SCOPE)
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()

# The headers below <root> on a floor (not window interfaces) that <file>
# includes itself, into <out_var>: the window headers when <windows> is TRUE,
# the logic headers when it is FALSE.
function(_pennant_included_on_floors root floors window_folders file windows out_var)
  set(found "")
  file(STRINGS "${root}/${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS include_lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
    if(header MATCHES "OuterWindows\\.h$" OR NOT EXISTS "${root}/${header}")
      continue()
    endif()
    _pennant_floor_of("${header}" "${floors}" "${window_folders}" header_floor header_window)
    if(header_floor EQUAL -1 OR (windows AND NOT header_window) OR (NOT windows AND header_window))
      continue()
    endif()
    list(APPEND found "${header}")
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The headers below <root> on a floor, included by <file>, that declare at
# the start of a line what <body> uses, into <out_var>. With <windows> TRUE
# the window headers, for a name the body uses: classes and structs by name
# (not those only named ahead) and routines by the name before their
# parameters. With <windows> FALSE the logic headers (not window
# interfaces), for a routine the body calls.
function(_pennant_headers_used root floors window_folders file body windows out_var)
  set(found "")
  set(routine "^[A-Za-z][A-Za-z0-9_:<>, *&]*[ *&][A-Za-z0-9_]+\\(")
  if(windows)
    set(declared "^(class|struct)[ \t]+[A-Za-z0-9_]+|${routine}")
    set(use "[^A-Za-z0-9_]")
  else()
    set(declared "${routine}")
    set(use "[ \t]*\\(")
  endif()
  _pennant_included_on_floors("${root}" "${floors}" "${window_folders}" "${file}" ${windows} headers)
  foreach(header IN LISTS headers)
    file(STRINGS "${root}/${header}" declarations REGEX "${declared}")
    foreach(declaration IN LISTS declarations)
      if(declaration MATCHES "^(class|struct)[ \t]+[A-Za-z0-9_]+[ \t]*;")
        continue()
      elseif(declaration MATCHES "^(class|struct)[ \t]+([A-Za-z0-9_]+)")
        set(name "${CMAKE_MATCH_2}")
      elseif(declaration MATCHES "([A-Za-z0-9_]+)\\(")
        set(name "${CMAKE_MATCH_1}")
      else()
        continue()
      endif()
      if(body MATCHES "[^A-Za-z0-9_]${name}${use}")
        list(APPEND found "${header}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The windows <body> (of <file>) opens, into <out_var>: the headers it names
# itself (_pennant_headers_used), and "<routine>() -> <header>" for each
# routine of <helpers> (_pennant_helper_<routine> and its _file in the
# caller's scope) it calls whose body names a window. Each entry is followed
# by "|" and the logic headers whose routines the body that names the window
# calls (_pennant_headers_used), separated by commas.
function(_pennant_body_windows root floors window_folders file body helpers out_var)
  _pennant_headers_used("${root}" "${floors}" "${window_folders}" "${file}" "${body}" TRUE named)
  _pennant_headers_used("${root}" "${floors}" "${window_folders}" "${file}" "${body}" FALSE logic)
  list(JOIN logic "," logic)
  set(opened "")
  foreach(header IN LISTS named)
    list(APPEND opened "${header}|${logic}")
  endforeach()
  foreach(helper IN LISTS helpers)
    if(body MATCHES "(^|[^A-Za-z0-9_.>])${helper}\\(")
      _pennant_headers_used("${root}" "${floors}" "${window_folders}" "${_pennant_helper_${helper}_file}"
                            "${_pennant_helper_${helper}}" TRUE through)
      _pennant_headers_used("${root}" "${floors}" "${window_folders}" "${_pennant_helper_${helper}_file}"
                            "${_pennant_helper_${helper}}" FALSE logic)
      list(JOIN logic "," logic)
      foreach(header IN LISTS through)
        list(APPEND opened "${helper}() -> ${header}|${logic}")
      endforeach()
    endif()
  endforeach()
  set(${out_var} "${opened}" PARENT_SCOPE)
endfunction()

# pennant_check_doors(FLOORS <floor>... WINDOW_FOLDERS <folder>... APP <folder> EXCEPTIONS <fault>...)
# Fails the configuration when a method of a class in APP that implements a
# window interface (<Name>OuterWindows, or any base of one) opens a window
# that one of the method's callers, a window, could include itself, or a
# function APP installs in logic does so for a window that calls what reads it
# (see _pennant_door_faults): an interface serves only what the floors forbid.
# FLOORS and WINDOW_FOLDERS as for pennant_check_floors; EXCEPTIONS lists
# faults ("<source>: <interface>::<method> -> <header> (from <caller>)") left
# to move.
function(pennant_check_doors)
  cmake_parse_arguments(ARG "" "APP" "FLOORS;WINDOW_FOLDERS;EXCEPTIONS" ${ARGN})
  _pennant_door_faults("${CMAKE_CURRENT_SOURCE_DIR}" "${ARG_FLOORS}" "${ARG_WINDOW_FOLDERS}" "${ARG_APP}"
                       "${ARG_EXCEPTIONS}" faults)
  if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "door check: a window interface or installed function serves only windows its caller's "
                        "floor may not include; "
                        "open these directly:\n  ${lines}")
  endif()
  message(STATUS "Door check: every window interface and installed function serves only what the floors forbid")
endfunction()
