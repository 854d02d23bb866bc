# Works out the build number and writes it for the program and the package,
# each file only when its text changes (so an unchanged number rebuilds
# nothing). Run at configure time and by every build (target
# tarvo_build_number), so a new commit gives the next build a new number.
#
# The number is TARVO_BUILD_NUMBER when that is set, else the number of
# commits in the checkout's history up to HEAD (each commit on a branch gets
# a higher one), else 0 outside a git checkout.
#
#   cmake -DSOURCE_DIR=... -DVERSION=<x.y.z> -DBUILD_NUMBER=<override or empty>
#         -DHEADER=<BuildNumber.h> -DINFO=<build-info.txt> -P TarvoBuildNumber.cmake

set(number "${BUILD_NUMBER}")
set(commit "")
set(commit_time "")
find_program(git_program git)
if(git_program AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" log -1 --format=%H%n%ct
    OUTPUT_VARIABLE head RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND head MATCHES "^([0-9a-f]+)\n([0-9]+)$")
    set(commit "${CMAKE_MATCH_1}")
    set(commit_time "${CMAKE_MATCH_2}")
    if(number STREQUAL "")
      execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" rev-list --count HEAD
        OUTPUT_VARIABLE number RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(failed)
        set(number "")
      endif()
    endif()
  endif()
endif()
if(number STREQUAL "")
  set(number 0)
endif()
if(NOT number MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The build number must be a whole number, not '${number}'")
endif()

function(write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

write_if_changed("${HEADER}" "#pragma once\n\n// Written by cmake/TarvoBuildNumber.cmake at build time; do not edit.\n#define TARVO_BUILD_NUMBER \"${number}\"\n")
# For scripts/lib/package.sh: the package's version and changelog.
write_if_changed("${INFO}" "version=${VERSION}\nbuild=${number}\ncommit=${commit}\ncommit_time=${commit_time}\n")
