# Precompiled headers shared across the build.
#
# toolchain_precompiled_headers()
#   Called once, after every folder has joined the build. Each test program, and each
#   library of test helpers, compiles with a precompiled header of the standard headers
#   and of the Qt, Xerces and GoogleTest headers that the libraries it links offer. The
#   targets that link the same set of these libraries share one header, built once by
#   toolchain_pch_<set>. GCC only: it checks that the macros a precompiled header
#   depends on are the same where it is used, so targets with definitions of their own
#   share it. Targets with compile options of their own compile without. The other
#   libraries and programs include few of these headers per source: loading the header
#   costs them more than it saves.

# The libraries that give a precompiled header its headers, by short name in the
# order their headers are included, and the standard headers every one holds. Each
# set is one of the headers most included (QtTest includes all of QtCore). No header
# here depends on which Qt modules a target links: QtTest's headers that do are left
# to the sources.
set(TOOLCHAIN_PCH_NAMES core widgets test xerces gtest)
set(TOOLCHAIN_PCH_core Qt5::Core <QtCore>)
set(TOOLCHAIN_PCH_widgets Qt5::Widgets
  <QColor> <QFont> <QFontMetricsF> <QIcon> <QImage> <QKeyEvent> <QMouseEvent> <QPainter>
  <QPixmap> <QStandardItemModel> <QTextBlock> <QTextCursor> <QTextDocument>
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
  <QFileDialog> <QGraphicsScene> <QGraphicsSceneMouseEvent> <QGraphicsView> <QGridLayout>
  <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMenuBar>
  <QPlainTextEdit> <QPushButton> <QScrollBar> <QSpinBox> <QSplitter> <QStyle>
  <QStyleOptionGraphicsItem> <QTabWidget> <QTableView> <QTextEdit> <QToolBar> <QToolButton>
  <QTreeView> <QTreeWidget> <QUndoStack> <QVBoxLayout> <QWidget>)
set(TOOLCHAIN_PCH_test Qt5::Test
  <QtTest/qbenchmark.h> <QtTest/qsignalspy.h> <QtTest/qtestcase.h> <QtTest/qtestdata.h>
  <QtTest/qtesteventloop.h>)
set(TOOLCHAIN_PCH_xerces XercesC::XercesC <xercesc/dom/DOM.hpp> <xercesc/parsers/XercesDOMParser.hpp>
                         <xercesc/util/PlatformUtils.hpp> <xercesc/util/XMLString.hpp>)
set(TOOLCHAIN_PCH_gtest GTest::gtest <gtest/gtest.h>)
set(TOOLCHAIN_PCH_STANDARD_HEADERS
  <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <functional>
  <map> <memory> <optional> <set> <sstream> <string> <unordered_map> <utility> <vector>)

# Every library and program defined in <dir> and the folders below it.
function(_toolchain_pch_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _toolchain_pch_targets(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Imports here the package of <library>, a Qt5::<module> or <package>::<name> that a
# folder below imported for itself only.
macro(_toolchain_pch_import library)
  if(NOT TARGET "${library}" AND "${library}" MATCHES "^Qt5::(.+)$")
    find_package(Qt5 QUIET COMPONENTS ${CMAKE_MATCH_1})
  elseif(NOT TARGET "${library}" AND "${library}" MATCHES "^([A-Za-z0-9_]+)::")
    find_package(${CMAKE_MATCH_1} QUIET)
  endif()
endmacro()

# Every target whose usage requirements <target> takes: those it links and those they
# pass on (not those they link only).
function(_toolchain_pch_link_closure target out)
  set(closure)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${current})
    get_target_property(libraries ${current} INTERFACE_LINK_LIBRARIES)
    if(current STREQUAL target)
      get_target_property(libraries ${current} LINK_LIBRARIES)
    endif()
    foreach(library ${libraries})
      _toolchain_pch_import(${library})
      if(TARGET "${library}")
        list(APPEND queue ${library})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Whether <target> compiles C++ and nothing else, with the build's options only.
function(_toolchain_pch_applies target out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(build_options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  get_target_property(sources ${target} SOURCES)
  if(NOT "${options}" STREQUAL "${build_options}" OR sources MATCHES "\\.c(;|$)")
    return()
  endif()
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc OR sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# The unit that gathers the moc output of <target>'s headers compiles without the
# header: in a test program it is empty (its sources include their moc output), and
# loading the header alone takes seconds.
function(_toolchain_pch_skip_moc_unit target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

function(toolchain_precompiled_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _toolchain_pch_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    _toolchain_pch_applies(${target} applies)
    if(NOT applies)
      continue()
    endif()
    _toolchain_pch_link_closure(${target} closure)
    if(NOT "Qt5::Test" IN_LIST closure AND NOT "GTest::gtest" IN_LIST closure)
      continue()
    endif()
    set(set_name std)
    set(libraries)
    set(headers ${TOOLCHAIN_PCH_STANDARD_HEADERS})
    foreach(name ${TOOLCHAIN_PCH_NAMES})
      set(entry ${TOOLCHAIN_PCH_${name}})
      list(POP_FRONT entry library)
      if(library IN_LIST closure)
        string(APPEND set_name "_${name}")
        list(APPEND libraries ${library})
        list(APPEND headers ${entry})
      endif()
    endforeach()
    set(host toolchain_pch_${set_name})
    if(NOT TARGET ${host})
      set(source ${CMAKE_BINARY_DIR}/pch/${set_name}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled header of ${set_name}.\n")
      add_library(${host} OBJECT ${source})
      target_link_libraries(${host} PRIVATE ${libraries})
      target_precompile_headers(${host} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    _toolchain_pch_skip_moc_unit(${target})
  endforeach()
endfunction()
