# Precompiled headers: parsing Qt's, GoogleTest's and the standard library's
# headers was a large part of every compile. A set is made once and reused
# by the targets of its kind, or made for one large target alone.
#
# GCC uses a precompiled header only in compiles with the flags and macros it
# was made with, and Qt brings its own (-fPIC in a library, -fPIE in a
# program, a QT_<module>_LIB for each module linked), so only targets that
# link the same Qt modules share one. -Winvalid-pch says so should a compile
# ever go without. clang refuses a header made with other macros rather than
# going without, so its builds (the fuzz tree) have none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(AVISTREL_PCH ON)
else()
  set(AVISTREL_PCH OFF)
endif()

set(avistrel_pch_std
  <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <filesystem> <fstream>
  <functional> <map> <memory> <optional> <ostream> <sstream> <string> <string_view> <thread>
  <utility> <vector>)
set(avistrel_pch_qt
  <QApplication> <QByteArray> <QCoreApplication> <QDialog> <QDir> <QElapsedTimer> <QFile>
  <QKeyEvent> <QLabel> <QLineEdit> <QMouseEvent> <QObject> <QPainter> <QPlainTextEdit> <QProcess>
  <QPushButton> <QString> <QTemporaryDir> <QTimer> <QVBoxLayout> <QWidget>)

# avistrel_pch_base(name LIBS ... HEADERS ...): a program that makes a set of
# precompiled headers for the programs that link the same libraries.
function(avistrel_pch_base name)
  cmake_parse_arguments(arg "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT AVISTREL_PCH)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(WRITE ${source} "int main() { return 0; }\n")
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
  # Qt adds -fPIC to a program's -fPIE; the same here, for the programs
  # without Qt too.
  target_compile_options(${name} PRIVATE -fPIC)
  target_precompile_headers(${name} PRIVATE ${avistrel_pch_std} ${arg_HEADERS})
endfunction()

# avistrel_use_pch(target base)
function(avistrel_use_pch target base)
  if(NOT AVISTREL_PCH)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(${target} REUSE_FROM ${base})
  # -fPIC as in the base. From a precompiled header, GCC 12 no longer treats
  # the standard library as a system header, and reports its false
  # -Warray-bounds and -Wstringop-overflow on inlined std::string
  # concatenation in our files; the sanitizer run checks every access of
  # these tests for real.
  target_compile_options(${target} PRIVATE -fPIC -Winvalid-pch -Wno-array-bounds -Wno-stringop-overflow)
endfunction()

# avistrel_own_pch(target headers...): a set for one target alone.
function(avistrel_own_pch target)
  if(NOT AVISTREL_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${avistrel_pch_std} ${ARGN})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
