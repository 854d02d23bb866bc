# The layering check: which library may include which headers. Writes, for
# every library and executable built from Sources/, its folder, its sources,
# the project libraries it links directly and the other libraries it links
# directly (Qt's, xcb), one target a line:
#   name <tab> type <tab> folder <tab> source;... <tab> library;... <tab> other;...
# scripts/architecture-table reads it too: the table of libraries in
# ARCHITECTURE.md is made from it.
# scripts/check-layering reads it and fails when a file includes a header of
# a library its own target does not link (directly or through another).

function(tarvo_collect_targets directory out)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tarvo_collect_targets("${subdirectory}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarvo_write_layering_map file)
  set(targets)
  foreach(folder IN LISTS ARGN)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}")
      tarvo_collect_targets("${CMAKE_SOURCE_DIR}/${folder}" found)
      list(APPEND targets ${found})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  set(lines)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR NOT folder MATCHES "^${CMAKE_SOURCE_DIR}/Sources")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(ours)
    set(others)
    foreach(link IN LISTS links)
      if(link IN_LIST targets)
        list(APPEND ours ${link})
      elseif(link AND NOT link MATCHES "^\\$<")
        list(APPEND others ${link})
      endif()
    endforeach()
    string(APPEND lines "${target}\t${type}\t${folder}\t${sources}\t${ours}\t${others}\n")
  endforeach()
  file(WRITE "${file}" "${lines}")
endfunction()
