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
