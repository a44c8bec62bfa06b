# What the target sample_run makes: of the programs, the designer and the Linux
# generator only (no test program, no benchmark); besides them everything the sample
# run uses: the sample installation with the generator and its schema in its bin/
# folder, where the projects' Makefiles call it, both help collections and the
# staged sample projects.
# Run with -DNINJA=<ninja> -DBUILD_DIR=<build> -DSAMPLE_RTOS_DIR=<dir> -DSAMPLE_PROJECTS_DIR=<dir>.
cmake_minimum_required(VERSION 3.18)
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands sample_run
                OUTPUT_VARIABLE commands ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja could not list the commands of sample_run: ${errors}")
endif()

string(REGEX MATCHALL " -o bin/[^ \n]+" linked "${commands}")
string(REPLACE " -o bin/" "" linked "${linked}")
list(SORT linked)
if(NOT linked STREQUAL "Korvel;Loomwright-posix32")
  message(FATAL_ERROR "sample_run links the programs '${linked}' instead of 'Korvel;Loomwright-posix32'")
endif()

set(needed
  "copy_directory [^ ]*/fixtures/rtos ${SAMPLE_RTOS_DIR}\n"
  "-o bin/Loomwright-posix32 [^\n]* copy [^ ]*/Loomwright-posix32 [^ ]*/System.xsd ${SAMPLE_RTOS_DIR}/bin/"
  "qhelpgenerator [^ ]* -o [^ ]*/RTOS.qhc"
  "qhelpgenerator [^ ]* -o [^ ]*/Korvel.qhc"
  "touch ${SAMPLE_PROJECTS_DIR}/.staged")
foreach(pattern ${needed})
  if(NOT commands MATCHES "${pattern}")
    message(FATAL_ERROR "sample_run makes nothing that matches '${pattern}'")
  endif()
endforeach()
