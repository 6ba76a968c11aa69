# The compositor helpers that tell the eyes about the pointer and the active
# window in Wayland sessions: the GNOME Shell extension in its two shapes and
# the KWin script. Both shapes of the extension carry the one shared
# res/gnome-shell/helper.js; the module shape gets it with an export line.
# The build lays them out under share/ in the build directory as an install
# would, so a session can search that folder as it is (XDG_DATA_DIRS).

include(GNUInstallDirs)

set(PEEPKIN_HELPERS_STAGE ${CMAKE_BINARY_DIR}/share)
set(PEEPKIN_SHELL_SOURCE ${PROJECT_SOURCE_DIR}/res/gnome-shell)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PEEPKIN_SHELL_SOURCE}/helper.js)
file(READ ${PEEPKIN_SHELL_SOURCE}/helper.js PEEPKIN_SHELL_HELPER)

foreach(uuid peepkin@example.org peepkin-legacy@example.org)
  set(stage ${PEEPKIN_HELPERS_STAGE}/gnome-shell/extensions/${uuid})
  foreach(file metadata.json extension.js)
    configure_file(${PEEPKIN_SHELL_SOURCE}/${uuid}/${file} ${stage}/${file} COPYONLY)
  endforeach()
  set(helper "${PEEPKIN_SHELL_HELPER}")
  if(uuid STREQUAL "peepkin@example.org")
    string(APPEND helper "\nexport {PeepkinHelper};\n")
  endif()
  # Written beside and copied over only when it differs, so an unchanged file
  # keeps its time.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/helper-${uuid}.js "${helper}")
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/helper-${uuid}.js ${stage}/helper.js COPYONLY)
  install(FILES ${stage}/metadata.json ${stage}/extension.js ${stage}/helper.js
          DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/${uuid})
endforeach()

set(stage ${PEEPKIN_HELPERS_STAGE}/kwin/scripts/peepkin)
configure_file(${PROJECT_SOURCE_DIR}/res/kwin/peepkin/metadata.json ${stage}/metadata.json COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/kwin/peepkin/contents/code/main.js ${stage}/contents/code/main.js COPYONLY)
install(FILES ${stage}/metadata.json DESTINATION ${CMAKE_INSTALL_DATADIR}/kwin/scripts/peepkin)
install(FILES ${stage}/contents/code/main.js DESTINATION ${CMAKE_INSTALL_DATADIR}/kwin/scripts/peepkin/contents/code)
