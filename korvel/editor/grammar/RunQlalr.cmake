# Generates the parser tables of one grammar with qlalr and writes a header
# with what the generator reports about them: its conflict counts and the
# lengths of the packed action tables.
# Run with -DQLALR=<qlalr> -DGRAMMAR=<file.g> -DOUT=<dir> -DNAME=<parser name>.
string(TOLOWER ${NAME} base)
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${QLALR} --no-lines ${GRAMMAR}
                WORKING_DIRECTORY ${OUT}
                RESULT_VARIABLE status
                OUTPUT_VARIABLE output
                ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qlalr failed on ${GRAMMAR}: ${output}${messages}")
endif()

set(shiftReduce 0)
set(reduceReduce 0)
if(messages MATCHES "Conflicts: ([0-9]+) shift/reduce, ([0-9]+) reduce/reduce")
  set(shiftReduce ${CMAKE_MATCH_1})
  set(reduceReduce ${CMAKE_MATCH_2})
endif()

file(READ ${OUT}/${base}.cpp tables)
foreach(table action_check action_info)
  string(REGEX MATCH "::${table} \\[\\] = {([^}]*)}" body "${tables}")
  string(REGEX MATCHALL "-?[0-9]+" entries "${CMAKE_MATCH_1}")
  list(LENGTH entries ${table}_length)
endforeach()

file(WRITE ${OUT}/${base}_report.h.tmp
"// Generated from ${GRAMMAR} - DO NOT EDIT!
#pragma once

struct ${NAME}_report
{
    static constexpr int shiftReduceConflicts = ${shiftReduce};
    static constexpr int reduceReduceConflicts = ${reduceReduce};
    static constexpr int actionCheckLength = ${action_check_length};
    static constexpr int actionInfoLength = ${action_info_length};
};
")
file(RENAME ${OUT}/${base}_report.h.tmp ${OUT}/${base}_report.h)
