# Screenshot programs: one per desktop program, run by scripts/screenshots.sh under a
# virtual X server on the bundled sample data.
#
# toolchain_screenshots(<target> SOURCES <files...> LIBS <libs...>)
#   Builds <target> (named <program>_screenshots) into the bin folder and adds it to
#   the `screenshots` target, which builds them all. The program takes the folder to
#   write its PNG files into as its only argument; FIXTURES_DIR is compiled in.

if(NOT TARGET screenshots)
  add_custom_target(screenshots)
endif()

function(toolchain_screenshots target)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${S_SOURCES})
  target_link_libraries(${target} PRIVATE ${S_LIBS})
  target_compile_definitions(${target} PRIVATE FIXTURES_DIR="${FIXTURES_DIR}")
  add_dependencies(screenshots ${target})
endfunction()
