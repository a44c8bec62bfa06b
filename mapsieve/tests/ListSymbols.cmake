# Writes the nm listing of OBJECT to LISTING; fails the build when nm fails.
execute_process(COMMAND ${NM} ${OBJECT} OUTPUT_FILE ${LISTING} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${LISTING})
  message(FATAL_ERROR "nm failed on ${OBJECT}: ${result}")
endif()
