# Precompiled headers: most of a translation unit's compile time here is
# parsing Qt's, the standard library's and GoogleTest's headers (4-7 s of a
# 5-10 s compile). Each target takes one of four shared headers, compiled
# once per build by a host target of its own, chosen by what the target
# links: QtCore only, QtGui, QtWidgets, or a test.
#
# A target reusing a host's header has its own compile definitions beside
# the host's. Both compilers accept that as long as no macro the headers
# test is defined differently (gcc) and no macro has two values (clang), so
# the hosts define only what every user of their flavour defines too, and
# the tests take QtTest without its per-folder QT_TESTCASE_* values.

option(TARVO_PRECOMPILED_HEADERS "Compile the common headers once per build" ON)

set(tarvo_pch_core_headers
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map>
  <memory> <numbers> <optional> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QObject>
  <QPointF> <QPointer> <QRect> <QRectF> <QSet> <QSize> <QSizeF> <QString>
  <QStringList> <QTimer> <QUrl>)
set(tarvo_pch_gui_headers ${tarvo_pch_core_headers}
  <QColor> <QGuiApplication> <QImage> <QMouseEvent> <QPainter> <QPainterPath>
  <QPixmap> <QScreen> <QTransform> <QWindow>)
set(tarvo_pch_widgets_headers ${tarvo_pch_gui_headers}
  <QApplication> <QBoxLayout> <QLabel> <QPushButton> <QWidget>)
set(tarvo_pch_test_headers ${tarvo_pch_widgets_headers}
  <QProcess> <QSignalSpy> <QTemporaryDir> <QTest>
  <gmock/gmock.h> <gtest/gtest.h>)

# Ranks of the flavours, from the least a target may see to the most.
set(tarvo_pch_flavours core gui widgets test)

# tarvo_qt_test: QtTest for the tests, without the QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR values Qt gives every folder (QFINDTESTDATA; the
# tests find their files through TARVO_TEST_SOURCE_DIR instead). QtTest's
# header changes with QT_NETWORK_LIB, so every test has QtNetwork.
function(tarvo_define_qt_test)
  if(TARGET tarvo_qt_test)
    return()
  endif()
  add_library(tarvo_qt_test INTERFACE)
  target_link_libraries(tarvo_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Widgets Qt6::Network)
  target_include_directories(tarvo_qt_test SYSTEM INTERFACE
    $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(tarvo_qt_test INTERFACE QT_TESTLIB_LIB)
endfunction()

# tarvo_pch_flavour_of(<out> <libs...>): the flavour a target linking these
# needs; a project library passes on its own flavour.
function(tarvo_pch_flavour_of out)
  set(rank 0)
  foreach(lib IN LISTS ARGN)
    set(lib_rank 0)
    if(lib MATCHES "^Qt6::(Widgets|Test)$" OR lib STREQUAL "tarvo_qt_test")
      set(lib_rank 2)
    elseif(lib MATCHES "^Qt6::(Gui|Svg|Multimedia)$")
      set(lib_rank 1)
    elseif(TARGET ${lib})
      get_target_property(flavour ${lib} TARVO_PCH_FLAVOUR)
      if(flavour)
        list(FIND tarvo_pch_flavours ${flavour} lib_rank)
        if(lib_rank GREATER 2)
          set(lib_rank 2)
        endif()
      endif()
    endif()
    if(lib_rank GREATER rank)
      set(rank ${lib_rank})
    endif()
  endforeach()
  list(GET tarvo_pch_flavours ${rank} flavour)
  set(${out} ${flavour} PARENT_SCOPE)
endfunction()

# tarvo_use_precompiled(<target> <flavour>)
function(tarvo_use_precompiled target flavour)
  set_property(TARGET ${target} PROPERTY TARVO_PCH_FLAVOUR ${flavour})
  if(NOT TARVO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(host tarvo_pch_${flavour})
  if(NOT TARGET ${host})
    set(source "${CMAKE_BINARY_DIR}/pch/${flavour}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// The host of the ${flavour} precompiled header.\n")
    add_library(${host} OBJECT "${source}")
    set_target_properties(${host} PROPERTIES AUTOMOC OFF)
    if(flavour STREQUAL "core")
      target_link_libraries(${host} PRIVATE Qt6::Core)
    elseif(flavour STREQUAL "gui")
      target_link_libraries(${host} PRIVATE Qt6::Gui)
    elseif(flavour STREQUAL "widgets")
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    else()
      tarvo_define_qt_test()
      target_link_libraries(${host} PRIVATE tarvo_qt_test GTest::gtest GTest::gmock)
      target_compile_options(${host} PRIVATE ${TARVO_TEST_COMPILE_OPTIONS})
    endif()
    target_precompile_headers(${host} PRIVATE ${tarvo_pch_${flavour}_headers})
    # Without its time stamp clang's header can come from the compiler cache
    # (scripts/build sets the cache's matching sloppiness).
    target_compile_options(${host} PRIVATE
      $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  # A header that cannot be used is a slow build, not a broken one: say so.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
