# cmake -DCOMMANDS=<compile_commands.json> -DFOLDERS=<folder>[;<folder>...] -P CheckCommandPaths.cmake
#
# Fails when a compile definition of the build names one of FOLDERS (the source
# and build folders). The compiler cache keys each source by its command line,
# so such a definition makes a clone in another folder compile every source of
# its target again; a path a program needs goes into its BuildPaths.h instead
# (pennant_build_paths in cmake/Pennant.cmake).
if(NOT EXISTS "${COMMANDS}")
  message(FATAL_ERROR "no compile commands at ${COMMANDS}")
endif()
file(READ "${COMMANDS}" text)
string(REGEX MATCHALL "-D[A-Za-z_][A-Za-z0-9_]*=[^ ]*" definitions "${text}")
list(REMOVE_DUPLICATES definitions)
set(found "")
foreach(definition IN LISTS definitions)
  foreach(folder IN LISTS FOLDERS)
    string(FIND "${definition}" "${folder}" at)
    if(NOT at EQUAL -1)
      list(APPEND found "${definition}")
      break()
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "compile definitions that name the build's folders (move them to pennant_build_paths):\n  ${lines}")
endif()
list(LENGTH definitions count)
message(STATUS "${count} distinct compile definitions, none names ${FOLDERS}")
