# `cmake --install`: the program in <prefix>/bin, its data in <prefix>/share/vorlix (the
# layout of assets/ with the font in fonts/), the man page made from `vorlix --help`, and,
# with the window backend, the desktop entry, the icons and the AppStream metadata.
# Included by the top CMakeLists.txt for desktop builds.
#
# bin/ and share/ are fixed rather than GNUInstallDirs' choices: the program finds its data
# at ../share/vorlix from its own folder, whatever the prefix.

# The identifier of the desktop entry, the icon and the metadata: the application's package
# identifier, as the settings file gives it to the game.
file(STRINGS ${CMAKE_SOURCE_DIR}/assets/settings.ini _id REGEX "^package_id *=")
string(REGEX REPLACE "^package_id *= *" "" _id "${_id}")
set(VORLIX_APP_ID "${_id}" CACHE STRING "Identifier of the desktop entry and the AppStream data")
set(VORLIX_HOMEPAGE "https://vorlix.example/" CACHE STRING "The project's home page")
set(VORLIX_SCREENSHOT_URL "${VORLIX_HOMEPAGE}docs/" CACHE STRING
  "Where the pictures of docs/ are published (software centres show them)")
set(VORLIX_DEVELOPER "The Vorlix developers" CACHE STRING "Who makes the game")
set(VORLIX_MAINTAINER "The Vorlix developers <developers@vorlix.example>" CACHE STRING
  "Who answers for the Debian package (./package)")
set(VORLIX_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the game's licence")
set(VORLIX_DATA_DIR share/vorlix)
set(_out ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS vorlix RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${VORLIX_DATA_DIR})
if(VORLIX_FONT)
  install(FILES ${VORLIX_FONT} DESTINATION ${VORLIX_DATA_DIR}/fonts)
endif()

# The man page: the help text of the program just built, put into the page's template.
if(NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT ${_out}/vorlix.6
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND $<TARGET_FILE:vorlix> --help > ${_out}/vorlix.help
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/help_to_man.sh ${_out}/vorlix.6.in
            < ${_out}/vorlix.help > ${_out}/vorlix.6
    DEPENDS vorlix ${_out}/vorlix.6.in ${CMAKE_SOURCE_DIR}/packaging/help_to_man.sh
    COMMENT "Man page from vorlix --help" VERBATIM)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/vorlix.6.in ${_out}/vorlix.6.in @ONLY)
  add_custom_target(vorlix_man ALL DEPENDS ${_out}/vorlix.6)
  install(FILES ${_out}/vorlix.6 DESTINATION share/man/man6)
endif()

if(TARGET vorlix_sdl)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/vorlix.desktop.in
    ${_out}/${VORLIX_APP_ID}.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/vorlix.metainfo.xml.in
    ${_out}/${VORLIX_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${_out}/${VORLIX_APP_ID}.desktop DESTINATION share/applications)
  install(FILES ${_out}/${VORLIX_APP_ID}.metainfo.xml DESTINATION share/metainfo)

  # The icon: the game's own art, scalable, and rendered at the sizes desktops look for.
  set(_icon ${CMAKE_SOURCE_DIR}/assets/art/icono_app.svg)
  install(FILES ${_icon} DESTINATION share/icons/hicolor/scalable/apps
    RENAME ${VORLIX_APP_ID}.svg)
  add_executable(vorlix_render_icon EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/packaging/render_icon.cpp)
  target_link_libraries(vorlix_render_icon PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MEDIA)
  set(_pngs "")
  foreach(size 48 64 128 256 512)
    set(_png ${_out}/icons/${size}x${size}/${VORLIX_APP_ID}.png)
    add_custom_command(OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/${size}x${size}
      COMMAND vorlix_render_icon ${_icon} ${size} ${_png}
      DEPENDS vorlix_render_icon ${_icon} VERBATIM)
    list(APPEND _pngs ${_png})
    install(FILES ${_png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(vorlix_icons ALL DEPENDS ${_pngs})

  # What ./package writes into the package's control files, one "key=value" a line.
  file(GENERATE OUTPUT ${_out}/deb.conf CONTENT "release_date=${VORLIX_RELEASE_DATE}
homepage=${VORLIX_HOMEPAGE}
developer=${VORLIX_DEVELOPER}
maintainer=${VORLIX_MAINTAINER}
license=${VORLIX_LICENSE}
font=${VORLIX_FONT}
")

  # Not installed: a program that links the libraries the game loads when its window opens,
  # read by ./package to declare the packages that hold them.
  add_executable(vorlix_runtime_libs EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/packaging/runtime_libs.cpp)
  target_link_libraries(vorlix_runtime_libs PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MEDIA)
endif()
