# cmake -DISQL=<isql-fb> -DSCHEMA_DIR=<schema> -DOUTPUT=<pennant.fdb> -DWORK_DIR=<dir> -P BuildTemplate.cmake
#
# Creates an empty database (page size 8192, UTF8) with the embedded engine,
# runs every line of primerlistIB.cfg in order (S: the script <name>.sql,
# L: the single statement on the line), records the last line number as the
# schema level in VERSIONIB.BUILT_TO, and only then renames the file to OUTPUT.
foreach(var ISQL SCHEMA_DIR OUTPUT WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "BuildTemplate.cmake: ${var} is not set")
  endif()
endforeach()

set(tmp_db "${WORK_DIR}/pennant-building.fdb")
file(REMOVE "${tmp_db}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run_isql script what)
  execute_process(
    COMMAND "${ISQL}" -bail -q -i "${script}" "${tmp_db}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "Statement failed|SQLSTATE")
    file(REMOVE "${tmp_db}")
    message(FATAL_ERROR "Building the database template failed at ${what}:\n${out}\n${err}")
  endif()
endfunction()

file(WRITE "${WORK_DIR}/create.sql"
  "CREATE DATABASE '${tmp_db}' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
execute_process(COMMAND "${ISQL}" -q -i "${WORK_DIR}/create.sql"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${tmp_db}")
  message(FATAL_ERROR "Could not create a database at ${tmp_db}:\n${out}\n${err}")
endif()

file(STRINGS "${SCHEMA_DIR}/primerlistIB.cfg" lines)
set(level 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^(#|;|//)")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+),([A-Za-z]),(.*)$")
    file(REMOVE "${tmp_db}")
    message(FATAL_ERROR "primerlistIB.cfg: not a script line: ${line}")
  endif()
  set(number ${CMAKE_MATCH_1})
  string(TOUPPER "${CMAKE_MATCH_2}" type)
  set(text "${CMAKE_MATCH_3}")
  if(NOT number GREATER level)
    file(REMOVE "${tmp_db}")
    message(FATAL_ERROR "primerlistIB.cfg: line numbers must go upwards (${number} after ${level})")
  endif()
  if(type STREQUAL "S")
    set(script "${SCHEMA_DIR}/${text}.sql")
    if(NOT EXISTS "${script}")
      file(REMOVE "${tmp_db}")
      message(FATAL_ERROR "primerlistIB.cfg line ${number}: no script ${text}.sql")
    endif()
    run_isql("${script}" "line ${number} (${text}.sql)")
  elseif(type STREQUAL "L")
    file(WRITE "${WORK_DIR}/line.sql" "${text};\nCOMMIT;\n")
    run_isql("${WORK_DIR}/line.sql" "line ${number} (${text})")
  endif()
  set(level ${number})
endforeach()

file(WRITE "${WORK_DIR}/level.sql" "UPDATE VERSIONIB SET BUILT_TO = ${level};\nCOMMIT;\n")
run_isql("${WORK_DIR}/level.sql" "setting the schema level")

file(RENAME "${tmp_db}" "${OUTPUT}")
message(STATUS "Database template built to schema level ${level}: ${OUTPUT}")
