# Runs a program and checks its exit code and what it printed.
#   ARGS: the command line, its words separated by "|"
#   EXIT: the exit code expected
#   MATCH: a regular expression that the output (standard output and error) must match, or with
#          a leading "!" one it must not match
#   DIR: the working directory (default: the current one)
#   EXPECT_FILE: a file (relative to DIR) that must exist afterwards
string(REPLACE "|" ";" command "${ARGS}")
if(NOT DIR)
  set(DIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
file(MAKE_DIRECTORY ${DIR})
if(EXPECT_FILE)
  file(REMOVE ${DIR}/${EXPECT_FILE})
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc STREQUAL EXIT)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXIT}, from: ${command}\n${all}")
endif()
if(MATCH MATCHES "^!")
  string(SUBSTRING "${MATCH}" 1 -1 absent)
  if(all MATCHES "${absent}")
    message(FATAL_ERROR "the output matches '${absent}', which it must not:\n${all}")
  endif()
elseif(MATCH AND NOT all MATCHES "${MATCH}")
  message(FATAL_ERROR "the output does not match '${MATCH}':\n${all}")
endif()
if(EXPECT_FILE AND NOT EXISTS ${DIR}/${EXPECT_FILE})
  message(FATAL_ERROR "${DIR}/${EXPECT_FILE} was not written:\n${all}")
endif()
