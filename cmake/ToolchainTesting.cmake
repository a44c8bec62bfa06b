# Test helpers shared by every program's tests/ folder.
#
# toolchain_add_test(NAME <name> COMMAND <cmd> [args...] [XVFB | DESKTOP] [NO_GUI] [WORKING_DIRECTORY <dir>])
#   Registers a CTest test that runs in an isolated environment: a fresh temporary
#   HOME and XDG_CONFIG_HOME, LANG=C.UTF-8 and QT_QPA_PLATFORM=offscreen, so no test
#   reads or writes a user's settings. With XVFB the command runs under a virtual X
#   server instead of the offscreen platform (for OpenGL and screenshots); with DESKTOP
#   under a virtual X server with a window manager, as users run the programs. NO_GUI marks
#   a program that loads no Qt platform plugin, so the sanitizer build needs no leak
#   suppressions for it.
#
# toolchain_gtest(<target> SOURCES <files...> LIBS <libs...>)
#   Builds a GoogleTest program and registers it through toolchain_add_test.
#
# toolchain_gtest_helpers(<target> SOURCES <files...> LIBS <libs...>)
#   Compiles the helpers that the GoogleTest programs of one folder share once for all
#   of them; each program that names <target> among its LIBS links all of them, as if
#   they were its own sources, and the helpers see the definitions the programs see.
#
# toolchain_qttest(<target> SOURCES <files...> LIBS <libs...> [XVFB | DESKTOP])
#   Builds a QtTest program and registers it through toolchain_add_test. A header of
#   SOURCES that declares a QObject class is compiled with its moc output once for all
#   the programs that list it, into a library linked like the first of them.

find_package(GTest QUIET)

set(TOOLCHAIN_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-isolated.sh)
set(TOOLCHAIN_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/qt-offscreen.supp)

function(toolchain_add_test)
  cmake_parse_arguments(T "XVFB;DESKTOP;NO_GUI" "NAME;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  set(runner ${TOOLCHAIN_TEST_RUNNER})
  if(T_XVFB)
    list(APPEND runner --xvfb)
  elseif(T_DESKTOP)
    list(APPEND runner --desktop)
    set(T_XVFB ON)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${runner} ${T_COMMAND}
           WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "FIXTURES_DIR=${FIXTURES_DIR};SAMPLE_RTOS_DIR=${SAMPLE_RTOS_DIR};SAMPLE_PROJECTS_DIR=${SAMPLE_PROJECTS_DIR};TOOLCHAIN_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(ENABLE_SANITIZERS)
    # Instrumented code runs several times slower: allow long test programs and
    # QtTest functions more time than the plain build needs.
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 2400)
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=1800000")
    if(T_XVFB)
      # The X and Mesa drivers keep memory in libraries they unload at exit, which no
      # suppression can name; memory errors are still caught.
      set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    elseif(NOT T_NO_GUI)
      # A full unwind lets the suppressions find Qt's platform plugin frames. It makes
      # every allocation slow, so programs without a GUI application go without.
      set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
        "LSAN_OPTIONS=fast_unwind_on_malloc=0:suppressions=${TOOLCHAIN_LSAN_SUPPRESSIONS}")
    endif()
  endif()
endfunction()

function(toolchain_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    FIXTURES_DIR="${FIXTURES_DIR}"
    SAMPLE_RTOS_DIR="${SAMPLE_RTOS_DIR}"
    SAMPLE_PROJECTS_DIR="${SAMPLE_PROJECTS_DIR}"
    TOOLCHAIN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endfunction()

function(toolchain_gtest_helpers target)
  cmake_parse_arguments(H "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} OBJECT ${H_SOURCES})
  target_link_libraries(${target} PUBLIC ${H_LIBS} GTest::gtest)
  toolchain_test_definitions(${target})
endfunction()

function(toolchain_gtest target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  add_dependencies(${target} sample_rtos sample_projects)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  toolchain_test_definitions(${target})
  toolchain_add_test(NAME ${target} COMMAND $<TARGET_FILE:${target}> NO_GUI)
endfunction()

# The library of the test header <header> (an absolute path) and its moc output,
# made on first use with the libraries <libs> of the program that uses it.
function(_toolchain_qttest_header_library header libs out)
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${header})
  string(MAKE_C_IDENTIFIER "moc_${name}" library)
  if(NOT TARGET ${library})
    add_library(${library} STATIC ${header})
    set_target_properties(${library} PROPERTIES AUTOMOC ON LINKER_LANGUAGE CXX)
    target_link_libraries(${library} PUBLIC ${libs} Qt5::Test)
    toolchain_test_definitions(${library})
  endif()
  set(${out} ${library} PARENT_SCOPE)
endfunction()

function(toolchain_qttest target)
  cmake_parse_arguments(T "XVFB;DESKTOP" "" "SOURCES;LIBS" ${ARGN})
  find_package(Qt5 REQUIRED COMPONENTS Test)
  set(sources)
  set(header_libraries)
  foreach(source ${T_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    if(path MATCHES "\\.h$" AND EXISTS ${path})
      file(STRINGS ${path} qobject REGEX "Q_OBJECT")
      if(qobject)
        _toolchain_qttest_header_library(${path} "${T_LIBS}" library)
        list(APPEND header_libraries ${library})
        continue()
      endif()
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_executable(${target} ${sources})
  add_dependencies(${target} sample_rtos sample_projects)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${T_LIBS} ${header_libraries} Qt5::Test)
  toolchain_test_definitions(${target})
  # A test whose main creates no GUI application never loads a platform plugin.
  set(gui_kind)
  foreach(source ${T_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    if(EXISTS ${path})
      file(STRINGS ${path} guiless REGEX "QTEST_(GUILESS|APPLESS)_MAIN")
      if(guiless)
        set(gui_kind NO_GUI)
      endif()
    endif()
  endforeach()
  if(T_XVFB)
    set(gui_kind XVFB)
  elseif(T_DESKTOP)
    set(gui_kind DESKTOP)
  endif()
  toolchain_add_test(NAME ${target} COMMAND $<TARGET_FILE:${target}> ${gui_kind})
endfunction()
