# libFuzzer targets over the readers of outside input.
#
# libFuzzer needs clang, while the rest of the program may be built by another
# compiler: a fuzzer is compiled here by clang directly (through ccache when
# present) from the reader's own sources and its entry point, with
# AddressSanitizer and UndefinedBehaviorSanitizer, and linked against the
# installed Qt libraries it names. Without a clang that links libFuzzer, or
# with PENNANT_FUZZ off (the sanitizer build turns it off), no fuzzer and no
# fuzz test exists.
#
# pennant_add_fuzzer(<name>
#   SOURCES <files...>     the reader's sources and the fuzz entry point
#   [QT <modules...>]      Qt modules compiled and linked against (Core, Gui, Xml);
#                          none when NO_QT is given, Core when neither is
#   [NO_QT]
#   [INCLUDES <dirs...>]   include folders besides src/
#   [LINK <args...>]       further link arguments (-lzip ...)
#   [SEEDS <dirs...>]      the read-only seed corpus (default: corpus beside the caller)
#   [DEPENDS <targets...>] what must be built before (a seed writer)
#   [DICT <file>]          a libFuzzer dictionary
#   [MAX_LEN <bytes>])     the longest input tried (default 4096)
#
# The target <name> writes bin/<name>; CTest runs it as the test <name> (label
# fuzz) for PENNANT_FUZZ_SECONDS seconds (scaled to the machine's cores). The
# corpus it finds grows in the build folder. By hand, from the build folder:
#   ninja <name> && bin/<name> -max_total_time=600 <corpus folder> <seed folder>

# A minute each on a machine of 8 cores or more, less on fewer cores (at least
# 15 seconds), so that the fuzz tests take the same share of a test run's time
# on a small machine as on a large one.
include(ProcessorCount)
ProcessorCount(_pennant_cores)
if(_pennant_cores LESS 1)
  set(_pennant_cores 8)
endif()
math(EXPR _pennant_fuzz_default "60 * ${_pennant_cores} / 8")
if(_pennant_fuzz_default GREATER 60)
  set(_pennant_fuzz_default 60)
elseif(_pennant_fuzz_default LESS 15)
  set(_pennant_fuzz_default 15)
endif()
set(PENNANT_FUZZ_SECONDS ${_pennant_fuzz_default} CACHE STRING "How long each fuzz test runs")

function(pennant_fuzz_compiler out)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(cxx ${CMAKE_CXX_COMPILER})
  else()
    find_program(PENNANT_FUZZ_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
    set(cxx ${PENNANT_FUZZ_CXX})
  endif()
  if(cxx AND NOT (DEFINED PENNANT_FUZZ_LINKS AND PENNANT_FUZZ_LINKS_WITH STREQUAL cxx))
    set(probe_dir ${CMAKE_BINARY_DIR}/fuzz_probe)
    file(WRITE ${probe_dir}/probe.cpp
      "#include <cstddef>\n#include <cstdint>\n"
      "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
    execute_process(
      COMMAND ${cxx} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp -o ${probe_dir}/probe
      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(PENNANT_FUZZ_LINKS ON CACHE INTERNAL "")
    else()
      set(PENNANT_FUZZ_LINKS OFF CACHE INTERNAL "")
      message(STATUS "${cxx} cannot link libFuzzer: the fuzz targets are left out")
    endif()
    set(PENNANT_FUZZ_LINKS_WITH ${cxx} CACHE INTERNAL "")
  endif()
  if(cxx AND PENNANT_FUZZ_LINKS)
    set(${out} ${cxx} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(pennant_add_fuzzer name)
  cmake_parse_arguments(ARG "NO_QT" "DICT;MAX_LEN" "SOURCES;QT;INCLUDES;LINK;SEEDS;DEPENDS" ${ARGN})
  if(NOT PENNANT_FUZZ)
    message(STATUS "${name}: PENNANT_FUZZ is off, fuzz target left out")
    return()
  endif()
  pennant_fuzz_compiler(cxx)
  if(NOT cxx)
    message(STATUS "${name}: no clang++ that links libFuzzer, fuzz target left out")
    return()
  endif()
  list(FILTER ARG_SOURCES INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  if(NOT ARG_SEEDS)
    set(ARG_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  endif()
  if(ARG_NO_QT)
    set(ARG_QT)
  elseif(NOT ARG_QT)
    set(ARG_QT Core)
  endif()

  set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  set(compile_flags -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -Werror=unused-result ${sanitizers}
                    -I${PROJECT_SOURCE_DIR}/src)
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND compile_flags -I${dir})
  endforeach()
  set(qt_includes)
  set(qt_libraries)
  foreach(module IN LISTS ARG_QT)
    string(TOUPPER ${module} upper)
    list(APPEND compile_flags -DQT_${upper}_LIB)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND qt_includes ${dirs})
    # The more dependent library first, as the linker wants them.
    list(PREPEND qt_libraries $<TARGET_FILE:Qt6::${module}>)
  endforeach()
  list(REMOVE_DUPLICATES qt_includes)
  list(TRANSFORM qt_includes PREPEND -I)
  list(APPEND compile_flags ${qt_includes})
  set(launcher)
  if(CCACHE_PROGRAM)
    set(launcher ${CCACHE_PROGRAM})
  endif()

  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(stem ${source} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_objects/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${launcher} ${cxx} ${compile_flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Building fuzz object ${stem}.o of ${name}"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND objects ${object})
  endforeach()

  set(binary ${PENNANT_OUTPUT_DIR}/${name})
  add_custom_command(
    OUTPUT ${binary}
    COMMAND ${cxx} ${sanitizers} ${objects} ${qt_libraries} ${ARG_LINK} -o ${binary}
    DEPENDS ${objects}
    COMMENT "Linking ${name}"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(dict)
  if(ARG_DICT)
    set(dict -dict=${ARG_DICT})
  endif()
  add_test(NAME ${name}
    COMMAND ${binary}
      -max_total_time=${PENNANT_FUZZ_SECONDS} -timeout=20 -rss_limit_mb=2048 -max_len=${ARG_MAX_LEN}
      -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${dict}
      ${corpus} ${ARG_SEEDS})
  math(EXPR limit "${PENNANT_FUZZ_SECONDS} * 4 + 120")
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${limit}
    LABELS fuzz
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
