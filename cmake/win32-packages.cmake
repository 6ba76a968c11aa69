# What a Windows user downloads, made on Linux beside peepkin.exe:
#   peepkin-<version>-setup.exe    a per-user installer (NSIS, Debian's nsis)
#   peepkin-<version>-windows.zip  the portable program: a folder holding peepkin.exe
#                                  and its task list, peepkin-tasklist.exe
# Both are part of the build when makensis is installed (tools/install-deps.sh
# test installs it); `cmake --build DIR --target windows-packages` makes them.
set(PEEPKIN_SETUP ${PROJECT_BINARY_DIR}/peepkin-${PEEPKIN_VERSION_TEXT}-setup.exe)
set(PEEPKIN_ZIP_FOLDER peepkin-${PEEPKIN_VERSION_TEXT})
set(PEEPKIN_ZIP ${PROJECT_BINARY_DIR}/${PEEPKIN_ZIP_FOLDER}-windows.zip)
set(PEEPKIN_NSI ${PROJECT_SOURCE_DIR}/platform/win32/installer/peepkin.nsi)

find_program(PEEPKIN_MAKENSIS makensis)
if(NOT PEEPKIN_MAKENSIS)
  message(STATUS "makensis not found: no installer (tools/install-deps.sh test installs nsis)")
  add_custom_target(windows-packages COMMAND ${CMAKE_COMMAND} -E echo
                    "the installer needs makensis: tools/install-deps.sh test installs it" COMMAND false)
  return()
endif()

add_custom_command(OUTPUT ${PEEPKIN_SETUP}
                   COMMAND ${PEEPKIN_MAKENSIS} -V2 -DVERSION=${PEEPKIN_VERSION_TEXT} -DEXE=$<TARGET_FILE:peepkin>
                           -DTASKLIST=$<TARGET_FILE:peepkin-tasklist>
                           -DICON=${PEEPKIN_WIN32_ICON} -DOUTFILE=${PEEPKIN_SETUP} ${PEEPKIN_NSI}
                   DEPENDS peepkin peepkin-tasklist ${PEEPKIN_NSI} ${PEEPKIN_WIN32_ICON} VERBATIM)
# The zip's one folder, so that its settings file lands beside it wherever it is
# unpacked. The files' times are fixed: a rebuild gives the same bytes.
set(PEEPKIN_ZIP_STAGE ${PROJECT_BINARY_DIR}/zip-stage)
add_custom_command(OUTPUT ${PEEPKIN_ZIP}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${PEEPKIN_ZIP_STAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PEEPKIN_ZIP_STAGE}/${PEEPKIN_ZIP_FOLDER}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:peepkin> $<TARGET_FILE:peepkin-tasklist>
                           ${PEEPKIN_ZIP_STAGE}/${PEEPKIN_ZIP_FOLDER}/
                   COMMAND ${CMAKE_COMMAND} -E rm -f ${PEEPKIN_ZIP}
                   COMMAND ${CMAKE_COMMAND} -E chdir ${PEEPKIN_ZIP_STAGE} ${CMAKE_COMMAND} -E tar cf ${PEEPKIN_ZIP}
                           --format=zip --mtime=2000-01-01 ${PEEPKIN_ZIP_FOLDER}
                   DEPENDS peepkin peepkin-tasklist VERBATIM)
add_custom_target(windows-packages ALL DEPENDS ${PEEPKIN_SETUP} ${PEEPKIN_ZIP})
