# Copies the sample projects into the build tree and points every system
# description at the build's sample RTOS installation: the fixtures hold the
# placeholder @RTOS_DIR@ where a real project holds an absolute path.
# Run with -DSOURCE=<fixtures/projects> -DDEST=<build/sample-projects> -DRTOS_DIR=<dir>.
cmake_minimum_required(VERSION 3.16) # "@RTOS_DIR@" below is plain text, not a variable
file(REMOVE_RECURSE ${DEST})
file(COPY ${SOURCE}/ DESTINATION ${DEST})
file(GLOB_RECURSE system_files ${DEST}/*.system)
foreach(f ${system_files})
  file(READ ${f} content)
  string(REPLACE "@RTOS_DIR@" "${RTOS_DIR}" content "${content}")
  file(WRITE ${f} "${content}")
endforeach()
