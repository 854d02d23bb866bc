# Package builds (scripts/package): what goes into the Debian package is
# compiled with Debian's flags, from dpkg-buildflags, with every hardening
# feature on (stack protector, fortified functions, full RELRO with immediate
# binding). dpkg-buildflags is asked from the checkout's top folder, so its
# -ffile-prefix-map writes the checkout as "." into the program. The
# environment's DEB_BUILD_OPTIONS and DEB_BUILD_MAINT_OPTIONS are honoured
# (without the latter, hardening=+all).
#
# Included by the top CMakeLists.txt before any target.

option(TARVO_PACKAGE_BUILD "Build for the Debian package: Debian's hardening flags, resources only from the install prefix" OFF)

if(TARVO_PACKAGE_BUILD)
  if(TARVO_SANITIZE)
    message(FATAL_ERROR "TARVO_PACKAGE_BUILD and TARVO_SANITIZE exclude each other: the checking build is never shipped")
  endif()
  find_program(TARVO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  else()
    set(maint_options "hardening=+all")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
        ${TARVO_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      OUTPUT_VARIABLE tarvo_deb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${tarvo_deb_CPPFLAGS} ${tarvo_deb_CXXFLAGS}")
  foreach(type EXE SHARED MODULE)
    string(APPEND CMAKE_${type}_LINKER_FLAGS " ${tarvo_deb_LDFLAGS}")
  endforeach()
  message(STATUS "Package build: ${CMAKE_CXX_FLAGS} / ${CMAKE_EXE_LINKER_FLAGS}")
endif()
