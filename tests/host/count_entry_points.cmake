# Counts, from outside the module, which of its host entry points the shipped examples call:
# lpsim runs every example's short version (the example itself where it has none) in both modes
# with the counting stand-in (tests/host/app/entry_point_counter.cpp) as its module, which
# forwards every call to the real module. Every entry point of the module's header must be
# called, but those of the table below, which no example calls yet; one in the table that is
# called fails too, so that the table is tightened when an example comes to call it.
# -DLPSIM=<program> -DCOUNTER=<stand-in> -DMODULE=<real module> -DHEADER=<host_abi.h>
# -DEXAMPLES=<folder> -DOUT=<folder>

# Entry points no shipped example calls yet: the value-only stage relations that stand only where
# residuals are asked without the Jacobian, which no shipped case under the fixed-step stepper
# does for a column (SPYKX_MURPHREE) or a free-water drum (SPYKXW).
set(not_yet_called)

file(READ ${HEADER} header)
string(REGEX MATCHALL "LP_EXPORT LM55IF_Procedure LM55IF_[A-Z0-9_]+" declarations "${header}")
set(entries "")
foreach(d IN LISTS declarations)
  string(REPLACE "LP_EXPORT LM55IF_Procedure LM55IF_" "" name "${d}")
  list(APPEND entries ${name})
endforeach()
list(LENGTH entries count)
if(NOT count EQUAL 36)
  message(FATAL_ERROR "expected the 36 host entry points in ${HEADER}, found ${count}")
endif()

file(GLOB cases ${EXAMPLES}/*.json)
set(runs "")
foreach(c IN LISTS cases)
  string(REGEX REPLACE "\\.json$" "_short.json" short "${c}")
  # An example with a short version runs as that.
  if(c MATCHES "_short\\.json$" OR NOT EXISTS "${short}")
    list(APPEND runs ${c})
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT})
set(counts ${OUT}/counts.txt)
file(REMOVE ${counts})
foreach(c IN LISTS runs)
  get_filename_component(name ${c} NAME_WE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LPSIM_REAL_MODULE=${MODULE} LPSIM_COUNT_FILE=${counts}
                          ${LPSIM} --quiet --no-plot --module ${COUNTER} --out ${OUT}/${name} ${c}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lpsim ${c} with the counting module exited with ${rc}:\n${output}")
  endif()
  message(STATUS "ran ${name}")
endforeach()

file(STRINGS ${counts} lines)
set(called "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^LM55IF_([A-Z0-9_]+) ([0-9]+)$" m "${line}")
  if(m AND NOT CMAKE_MATCH_2 EQUAL 0)
    list(APPEND called ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES called)

set(missing "")
set(unexpected "")
foreach(e IN LISTS entries)
  list(FIND called ${e} at)
  list(FIND not_yet_called ${e} excused)
  if(at EQUAL -1 AND excused EQUAL -1)
    list(APPEND missing ${e})
  elseif(NOT at EQUAL -1 AND NOT excused EQUAL -1)
    list(APPEND unexpected ${e})
  endif()
endforeach()
list(LENGTH called n_called)
message(STATUS "${n_called} of 36 entry points called by the shipped examples: ${called}")
message(STATUS "not called, as the table expects: ${not_yet_called}")
if(missing)
  message(FATAL_ERROR "entry points no shipped example calls: ${missing}")
endif()
if(unexpected)
  message(FATAL_ERROR "called now, remove them from the table not_yet_called: ${unexpected}")
endif()
