# The scene and weather views, their effects and the controller of the
# per-screen overlay windows (included by this folder's CMakeLists.txt).
target_sources(TarvoOverlay PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BoundedImageCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldParticleLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldSpriteCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlayController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParticleArt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParticleField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneRenderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemOverlayPlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeatherEmitters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeatherRenderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowOverlaySurface.cpp)
target_link_libraries(TarvoOverlay PUBLIC TarvoCore TarvoUtilities Qt6::Gui)

# A developer's tool (not installed): the controller with one effect over a
# scene on the current display, for looking at the effects and screenshots.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/effects-demo/main.cpp")
  add_executable(tarvo-effects-demo ${CMAKE_CURRENT_LIST_DIR}/effects-demo/main.cpp)
  target_link_libraries(tarvo-effects-demo PRIVATE TarvoOverlay Qt6::Gui)
endif()
