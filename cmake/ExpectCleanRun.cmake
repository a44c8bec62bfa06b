# Runs a program as its user does, without LSAN_OPTIONS from the caller's environment,
# and fails unless it ends with status 0 and its output matches a pattern:
#   cmake -DPROGRAM=<path> -DARGS="<arguments>" -DEXPECT=<regular expression> -P ExpectCleanRun.cmake
# In the sanitizer build the program's own process must then leave no leak reported.
unset(ENV{LSAN_OPTIONS})
separate_arguments(arguments UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${arguments}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}:\n${errors}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output of ${PROGRAM} does not match '${EXPECT}':\n${errors}")
endif()
