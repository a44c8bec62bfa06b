# Help collections made at build time.
#
# toolchain_help_collection(<target> SOURCE_DIR <dir> PROJECT <file.qhcp> COLLECTION <name>
#                           DESTINATION <dir>)
#   Generates the help collection <name>.qhc and the compressed help <name>.qch it
#   registers into DESTINATION with qhelpgenerator, from the help collection project
#   PROJECT and the pages beside it in SOURCE_DIR. The project generates and registers
#   <name>.qch in its own folder. The collection is remade when a file of SOURCE_DIR
#   changes; <target> is built by default.

find_package(Qt5 REQUIRED COMPONENTS Help)

function(toolchain_help_collection target)
  cmake_parse_arguments(H "" "SOURCE_DIR;PROJECT;COLLECTION;DESTINATION" "" ${ARGN})
  foreach(argument SOURCE_DIR PROJECT COLLECTION DESTINATION)
    if(NOT H_${argument})
      message(FATAL_ERROR "toolchain_help_collection(${target}): ${argument} is missing")
    endif()
  endforeach()
  # qhelpgenerator writes beside the project: it works on a copy of the sources.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(outputs ${H_DESTINATION}/${H_COLLECTION}.qhc ${H_DESTINATION}/${H_COLLECTION}.qch)
  file(GLOB sources CONFIGURE_DEPENDS ${H_SOURCE_DIR}/*)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${H_SOURCE_DIR} ${work}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:Qt5::qhelpgenerator> ${work}/${H_PROJECT} -o ${work}/${H_COLLECTION}.qhc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${H_DESTINATION}
    COMMAND ${CMAKE_COMMAND} -E copy ${work}/${H_COLLECTION}.qhc ${work}/${H_COLLECTION}.qch ${H_DESTINATION}
    DEPENDS ${sources}
    COMMENT "Generating the help collection ${H_COLLECTION}.qhc")
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
