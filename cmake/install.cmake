# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it:
#   bin/                          the helper, nivra-mcp and, on the simulated desktop, nivra-sim
#                                 and nivra-sim-desktop
#   lib/nivra-screen-helper/      the tools the helper runs (the Mac's stand-ins, or the Linux
#                                 desktop's capture and launch tools), found from the helper's
#                                 own path (src/platform/portable/built_tools.h) and never
#                                 through PATH, where a program named `open` would clash with
#                                 the system's own
#   share/nivra-screen-helper/    the default scene
#   share/doc/nivra-screen-helper/ the README and the documents of docs/
# The target nivra_installed builds just these programs (scripts/package).
set(NIVRA_PRIVATE_TOOLS_DIR lib/nivra-screen-helper)
set(NIVRA_INSTALLED_PROGRAMS nivra-screen-helper)
if(NIVRA_MCP)
  list(APPEND NIVRA_INSTALLED_PROGRAMS nivra-mcp)
endif()
if(NIVRA_PLATFORM STREQUAL "sim")
  list(APPEND NIVRA_INSTALLED_PROGRAMS nivra-sim nivra-sim-desktop)
  set(NIVRA_INSTALLED_TOOLS screencapture sips mdfind open)
elseif(NIVRA_PLATFORM STREQUAL "wayland")
  set(NIVRA_INSTALLED_TOOLS nivra-wayland-screencapture nivra-xdg-open)
else()
  set(NIVRA_INSTALLED_TOOLS nivra-x11-screencapture nivra-xdg-open)
endif()
install(TARGETS ${NIVRA_INSTALLED_PROGRAMS} RUNTIME DESTINATION bin)
install(TARGETS ${NIVRA_INSTALLED_TOOLS} RUNTIME DESTINATION ${NIVRA_PRIVATE_TOOLS_DIR})
if(NIVRA_PLATFORM STREQUAL "sim")
  install(FILES ${CMAKE_SOURCE_DIR}/sim/scenes/default.json
          DESTINATION share/nivra-screen-helper/scenes)
endif()
file(GLOB NIVRA_DOCS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.json)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${NIVRA_DOCS} DESTINATION share/doc/nivra-screen-helper)
add_custom_target(nivra_installed)
add_dependencies(nivra_installed ${NIVRA_INSTALLED_PROGRAMS} ${NIVRA_INSTALLED_TOOLS})

set(NIVRA_PACKAGE_MAINTAINER "Nivra screen helper maintainers <maintainers@nivra.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nivra-screen-helper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Nivra)
set(CPACK_PACKAGE_CONTACT ${NIVRA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helper process that lets an AI agent operate a desktop")
if(NIVRA_PLATFORM STREQUAL "sim")
  set(NIVRA_PACKAGE_DESKTOP "This build works on a simulated Mac desktop that it brings along\n(nivra-sim-desktop, nivra-sim).")
else()
  set(NIVRA_PACKAGE_DESKTOP "This build drives real applications on a Linux X11 desktop through\nthe accessibility bus.")
endif()
set(CPACK_PACKAGE_DESCRIPTION
    "The helper reads one JSON request a line and answers one a line: it lists\napplications and windows, captures a window's accessibility tree with an\noptional screenshot, and performs guarded actions on it, while an overlay\nshows the person what the agent does. nivra-mcp serves it as Model Context\nProtocol tools.\n${NIVRA_PACKAGE_DESKTOP}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NIVRA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages, from what the programs link (dpkg-shlibdeps, in dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
