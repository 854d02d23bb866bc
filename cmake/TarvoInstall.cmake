# What `cmake --install` puts where, and the Debian package CPack makes of it
# (scripts/package). Included by the top CMakeLists.txt after every folder.

# The program and its resources: the generated pictures, sounds and sprite
# sheets in share/tarvo, where the resource locator looks first; the icons in
# the hicolor theme.
if(TARGET tarvo)
  install(TARGETS tarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY "${TARVO_GENERATED_ASSETS_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo
  OPTIONAL PATTERN icons EXCLUDE)
install(DIRECTORY "${TARVO_GENERATED_ASSETS_DIR}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons OPTIONAL)

# The application menu entry, the software centre's description and the
# manual page.
set(TARVO_APP_ID "org.example.Tarvo")
configure_file("${TARVO_SOURCE_ASSETS_DIR}/tarvo.metainfo.xml.in"
  "${CMAKE_BINARY_DIR}/${TARVO_APP_ID}.metainfo.xml" @ONLY)
configure_file("${TARVO_SOURCE_ASSETS_DIR}/tarvo.1.in" "${CMAKE_BINARY_DIR}/tarvo.1" @ONLY)
install(FILES "${TARVO_SOURCE_ASSETS_DIR}/tarvo.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_BINARY_DIR}/${TARVO_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${CMAKE_BINARY_DIR}/tarvo.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvo RENAME copyright)

# The Debian package. Its dependencies are those of the program's libraries
# (dpkg-shlibdeps) and the plugins Tarvo loads that no library pulls in: the
# SVG icon engine for theme icons and the GeoClue location plugin.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR "The Tarvo developers")
set(CPACK_PACKAGE_CONTACT "The Tarvo developers <${TARVO_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "living desktop: illustrated scenes, weather and snow behind your windows")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarvo draws an illustrated scene behind your windows on an X11 desktop, with\n\
weather that follows the forecast for your city, snow that settles on title\n\
bars, on the panel and along the bottom of the screen, visitors crossing the\n\
sky, winter toys and quiet ambient sound.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TARVO_SITE_URL}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${TARVO_BUILD_NUMBER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libqt6positioning6-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)
