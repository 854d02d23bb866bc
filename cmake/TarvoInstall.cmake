# What `cmake --install` puts where. Included by the top CMakeLists.txt after
# every folder. Two components, the two Debian packages scripts/package makes:
# "program" (the executable, its menu entry, software centre data, manual page
# and icons) and "data" (the generated pictures, sounds and sprite sheets,
# the same on every architecture). Without --component both are installed.

# The program and its resources: the generated pictures, sounds and sprite
# sheets in share/tarvo, where the resource locator looks first; the icons in
# the hicolor theme.
if(TARGET tarvo)
  install(TARGETS tarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
install(DIRECTORY "${TARVO_GENERATED_ASSETS_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo
  COMPONENT data OPTIONAL PATTERN icons EXCLUDE)
install(DIRECTORY "${TARVO_GENERATED_ASSETS_DIR}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  COMPONENT program OPTIONAL)

# The application menu entry (its Exec names the installed program, for the
# prefix given when installing), the software centre's description, the
# manual page and the copyright.
set(TARVO_APP_ID "org.example.Tarvo")
configure_file("${TARVO_SOURCE_ASSETS_DIR}/tarvo.metainfo.xml.in"
  "${CMAKE_BINARY_DIR}/${TARVO_APP_ID}.metainfo.xml" @ONLY)
configure_file("${TARVO_SOURCE_ASSETS_DIR}/tarvo.1.in" "${CMAKE_BINARY_DIR}/tarvo.1" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in" "${CMAKE_BINARY_DIR}/copyright" @ONLY)
# The packages' control files and changelog, for scripts/lib/package.sh, which
# fills in the ${...} fields.
foreach(file tarvo.control tarvo-data.control changelog)
  configure_file("${CMAKE_SOURCE_DIR}/packaging/debian/${file}.in" "${CMAKE_BINARY_DIR}/debian/${file}" @ONLY)
endforeach()
install(CODE "
  set(TARVO_MENU_ENTRY_TEMPLATE \"${TARVO_SOURCE_ASSETS_DIR}/tarvo.desktop.in\")
  set(TARVO_MENU_ENTRY_STAGE \"${CMAKE_BINARY_DIR}\")
  set(TARVO_MENU_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TARVO_MENU_ENTRY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/TarvoInstallMenuEntry.cmake\")"
  COMPONENT program)
install(FILES "${CMAKE_BINARY_DIR}/${TARVO_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT program)
install(FILES "${CMAKE_BINARY_DIR}/tarvo.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES "${CMAKE_BINARY_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvo
  COMPONENT program)
