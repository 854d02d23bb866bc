# Helpers shared by every folder's CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/TarvoPrecompiled.cmake)

# tarvo_add_library(<name> [APP] SOURCES ... LIBS ...)
#   A static library of the project. Its folder is an include root, so code
#   includes headers by path below Sources/ (for example "core/SceneID.h").
#   APP marks a library of the application module: the tarvo executable links
#   every APP library there is.
function(tarvo_add_library name)
  cmake_parse_arguments(arg "APP" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/Sources")
  if(arg_LIBS)
    target_link_libraries(${name} PUBLIC ${arg_LIBS})
  endif()
  if(arg_APP)
    set_property(GLOBAL APPEND PROPERTY TARVO_APP_LIBRARIES ${name})
  endif()
  tarvo_pch_flavour_of(flavour ${arg_LIBS})
  tarvo_use_precompiled(${name} ${flavour})
endfunction()

# Test code is compiled for a quick build: a failing test speaks through its
# assertions, so debug information (a third of a test file's compile time) is
# wanted only in a Debug build, and the work the tests set going is the
# libraries', which are optimised as always; optimising the test bodies
# themselves (all GoogleTest macros) took as long as compiling them again.
set(TARVO_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-g0$<SEMICOLON>-O0>)

# tarvo_add_test(<name> SOURCES ... LIBS ... [DISPLAY] [AUDIO] [TIMEOUT s] [SCREEN WxH])
#   One GoogleTest executable registered with CTest, with the shared test main
#   (Tests/support/TestMain.cpp): every test process gets a fresh HOME and XDG
#   folders of its own, never the user's, and a QApplication. Without DISPLAY
#   it uses Qt's offscreen platform; with DISPLAY (or AUDIO) it needs the test
#   display and sound server that scripts/test starts, and takes turns on them.
#   SCREEN gives the offscreen platform a screen of that size instead of its
#   800 x 600 one.
#   The checking build (TARVO_SANITIZE) neither builds nor runs the DISPLAY
#   and AUDIO tests.
function(tarvo_add_test name)
  cmake_parse_arguments(arg "DISPLAY;AUDIO" "TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
  # The shared main is built once per kind, not once per test executable.
  if(NOT TARGET tarvo_test_main_offscreen)
    tarvo_define_qt_test()
    foreach(kind offscreen display)
      add_library(tarvo_test_main_${kind} STATIC "${CMAKE_SOURCE_DIR}/Tests/support/TestMain.cpp")
      target_link_libraries(tarvo_test_main_${kind} PUBLIC tarvo_qt_test GTest::gtest GTest::gmock)
    endforeach()
    target_compile_definitions(tarvo_test_main_display PRIVATE TARVO_TEST_NEEDS_DISPLAY=1)
    # The local HTTP(S) server of the network tests, compiled once for all of
    # them: link tarvo_test_http.
    add_library(tarvo_test_http STATIC "${CMAKE_SOURCE_DIR}/Tests/support/LocalHttpServer.cpp")
    target_link_libraries(tarvo_test_http PUBLIC Qt6::Network PRIVATE tarvo_qt_test GTest::gtest)
    target_include_directories(tarvo_test_http PUBLIC "${CMAKE_SOURCE_DIR}/Tests")
    foreach(helper tarvo_test_main_offscreen tarvo_test_main_display tarvo_test_http)
      target_compile_options(${helper} PRIVATE ${TARVO_TEST_COMPILE_OPTIONS})
      tarvo_use_precompiled(${helper} test)
    endforeach()
  endif()
  set(main tarvo_test_main_offscreen)
  if(arg_DISPLAY OR arg_AUDIO)
    set(main tarvo_test_main_display)
  endif()
  set(skipped FALSE)
  if(TARVO_SANITIZE AND (arg_DISPLAY OR arg_AUDIO))
    set(skipped TRUE)
  endif()
  if(skipped)
    add_executable(${name} EXCLUDE_FROM_ALL ${arg_SOURCES})
  else()
    add_executable(${name} ${arg_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBS} ${main})
  target_compile_options(${name} PRIVATE ${TARVO_TEST_COMPILE_OPTIONS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Tests" "${CMAKE_SOURCE_DIR}/Sources")
  tarvo_use_precompiled(${name} test)
  target_compile_definitions(${name} PRIVATE
    TARVO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVO_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TARVO_TEST_ASSETS_DIR="${TARVO_GENERATED_ASSETS_DIR}")
  if(skipped)
    return()
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${arg_TIMEOUT})
  if(arg_DISPLAY OR arg_AUDIO)
    list(APPEND props LABELS desktop RESOURCE_LOCK test-desktop)
  endif()
  if(arg_SCREEN)
    list(APPEND props ENVIRONMENT TARVO_TEST_SCREEN=${arg_SCREEN})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# tarvo_add_test_at_scale(<executable> <test> <scale>): one test of a DISPLAY
#   executable run once more with Qt's scale factor at <scale>, as
#   <test>.AtScale<scale> (a window that must fit a screen whose points are
#   fewer than its pixels).
function(tarvo_add_test_at_scale executable test scale)
  if(NOT TARGET ${executable} OR TARVO_SANITIZE)
    return()
  endif()
  add_test(NAME ${test}.AtScale${scale} COMMAND ${executable} --gtest_filter=${test})
  set_tests_properties(${test}.AtScale${scale} PROPERTIES
    ENVIRONMENT "QT_SCALE_FACTOR=${scale}" TIMEOUT 120 LABELS desktop RESOURCE_LOCK test-desktop)
endfunction()

# tarvo_add_asset_recipe(<target>): a target that writes resource files into
# ${TARVO_GENERATED_ASSETS_DIR}; the build runs it before the executable.
function(tarvo_add_asset_recipe target)
  set_property(GLOBAL APPEND PROPERTY TARVO_ASSET_RECIPES ${target})
endfunction()
