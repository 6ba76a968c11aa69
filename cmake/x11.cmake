# The Linux program on X11 (FLTK 1.3 and Xlib), its task-list helper, and the
# probe of the end-to-end tests. Included with PEEPKIN_X11_SOURCES set.

find_program(FLTK_CONFIG fltk-config REQUIRED)
execute_process(COMMAND ${FLTK_CONFIG} --cxxflags OUTPUT_VARIABLE FLTK_CXXFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${FLTK_CONFIG} --ldflags OUTPUT_VARIABLE FLTK_LDFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(FLTK_CXXFLAGS UNIX_COMMAND "${FLTK_CXXFLAGS}")
separate_arguments(FLTK_LDFLAGS UNIX_COMMAND "${FLTK_LDFLAGS}")

find_package(X11 REQUIRED)
foreach(part Xext Xtst SM ICE Xinerama Xi)
  if(NOT X11_${part}_LIB)
    message(FATAL_ERROR "libX${part} is missing (apt-get install libxext-dev libxtst-dev libsm-dev libxinerama-dev libxi-dev)")
  endif()
endforeach()
# The menus' font is closed again, with fontconfig's configuration, in Xft's own terms.
if(NOT TARGET X11::Xft)
  message(FATAL_ERROR "libXft's headers are missing (apt-get install libxft-dev)")
endif()
# XCB on Xlib's own connection: many requests sent before the first reply is read.
if(NOT X11_xcb_FOUND OR NOT X11_X11_xcb_FOUND)
  message(FATAL_ERROR "libxcb or libX11-xcb is missing (apt-get install libxcb1-dev libx11-xcb-dev)")
endif()

# The session bus, on which a Wayland compositor's helper tells the eyes where
# the pointer is and which window is active. The program takes only its
# headers: the library is loaded at run time, in a Wayland session.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
set(PEEPKIN_DBUS_HEADERS $<TARGET_PROPERTY:PkgConfig::DBUS,INTERFACE_INCLUDE_DIRECTORIES>)

add_library(peepkin_fltk INTERFACE)
target_compile_options(peepkin_fltk INTERFACE ${FLTK_CXXFLAGS})
target_link_libraries(peepkin_fltk INTERFACE ${FLTK_LDFLAGS} ${X11_LIBRARIES})

# The program takes the toolkit and the C++ runtime in: loaded and relocated as
# shared libraries they cost about 1 ms of every start, before the first
# picture. So do the X libraries the toolkit needs where their archives are
# installed (Xft, Xcursor, Xfixes, Xinerama, XTest, the session's SM and ICE): fewer
# to load before the first picture, and none of their relocated data in
# memory. Shared stay Xlib, XCB and the two extensions the toolkit's RandR
# (opened at run time) loads itself; fontconfig, FreeType and the libraries
# under them, of which the system keeps the one copy that its security updates
# mend (lintian's embedded-library); and a library without an archive. One
# installed without its development link is taken by its versioned name.
# Sanitized builds, and systems without the toolkit's static library, link it
# all shared.
set(PEEPKIN_FLTK_LINK peepkin_fltk)
set(PEEPKIN_X11_LINK ${X11_Xext_LIB} ${X11_Xtst_LIB} ${X11_X11_xcb_LIB} ${X11_xcb_LIB} ${X11_SM_LIB} ${X11_ICE_LIB}
                     ${X11_Xinerama_LIB} X11::Xft)
set(PEEPKIN_SHARED_ONLY X11 xcb Xau Xdmcp Xext Xrender Xi pthread m dl fontconfig freetype expat png16 png z
                        bz2 brotlidec brotlicommon)
if(NOT PEEPKIN_SANITIZE)
  execute_process(COMMAND ${FLTK_CONFIG} --ldstaticflags OUTPUT_VARIABLE FLTK_STATIC_LDFLAGS
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(FLTK_STATIC_LDFLAGS UNIX_COMMAND "${FLTK_STATIC_LDFLAGS}")
  # Xft's own libraries as pkg-config lists them for a static link, and the
  # session and Xinerama libraries the program calls itself.
  find_package(PkgConfig QUIET)
  set(xft_static)
  if(PKG_CONFIG_FOUND)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs-only-l xft OUTPUT_VARIABLE xft_static
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE xft_result)
    if(NOT xft_result EQUAL 0)
      set(xft_static)
    endif()
    separate_arguments(xft_static UNIX_COMMAND "${xft_static}")
  endif()
  set(static_link)
  set(archives)
  set(archived_names)
  foreach(item ${FLTK_STATIC_LDFLAGS} ${xft_static} -lSM -lICE -lXinerama -lXtst -lX11-xcb)
    if(item MATCHES "^-l(.+)$")
      set(name ${CMAKE_MATCH_1})
      if(NOT name IN_LIST PEEPKIN_SHARED_ONLY)
        find_library(PEEPKIN_ARCHIVE_${name} NAMES lib${name}.a)
        if(PEEPKIN_ARCHIVE_${name})
          list(APPEND archives ${PEEPKIN_ARCHIVE_${name}})
          list(APPEND archived_names ${name})
          continue()
        endif()
      endif()
      find_library(PEEPKIN_LIB_${name} NAMES ${name})
      if(NOT PEEPKIN_LIB_${name})
        foreach(dir ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
          file(GLOB versioned "${dir}/lib${name}.so.[0-9]")
          if(versioned)
            list(GET versioned 0 PEEPKIN_LIB_${name})
            break()
          endif()
        endforeach()
      endif()
      if(NOT PEEPKIN_LIB_${name})
        set(static_link)
        break()
      endif()
      list(APPEND static_link ${PEEPKIN_LIB_${name}})
    elseif(item MATCHES "\\.a$" AND EXISTS "${item}")
      list(APPEND static_link ${item})
    endif()
  endforeach()
  if(static_link MATCHES "libfltk\\.a")
    # The archives in one group: each may need another listed before it.
    list(REMOVE_DUPLICATES archives)
    list(REMOVE_DUPLICATES static_link)
    add_library(peepkin_fltk_static INTERFACE)
    target_compile_options(peepkin_fltk_static INTERFACE ${FLTK_CXXFLAGS})
    target_link_libraries(peepkin_fltk_static INTERFACE ${static_link} -Wl,--start-group ${archives} -Wl,--end-group
                                                        ${X11_LIBRARIES})
    target_link_options(peepkin_fltk_static INTERFACE -static-libstdc++ -static-libgcc)
    set(PEEPKIN_FLTK_LINK peepkin_fltk_static)
    # What is archived is not linked shared as well.
    set(PEEPKIN_X11_LINK ${X11_Xext_LIB} ${X11_xcb_LIB})
    foreach(name SM ICE Xinerama Xtst X11-xcb)
      string(REPLACE "-" "_" var ${name})
      if(NOT name IN_LIST archived_names)
        list(APPEND PEEPKIN_X11_LINK ${X11_${var}_LIB})
      endif()
    endforeach()
    if(NOT Xft IN_LIST archived_names)
      list(APPEND PEEPKIN_X11_LINK X11::Xft)
    endif()
    list(REMOVE_DUPLICATES archived_names)
    message(STATUS "peepkin takes in the toolkit and these libraries: ${archived_names}")
    # Fontconfig and FreeType (and the five libraries under them) are loaded
    # with the first text shown, not at the start: the toolkit's and Xft's
    # calls forward to them (platform/x11/fontlibs.cpp).
    list(REMOVE_ITEM static_link ${PEEPKIN_LIB_fontconfig} ${PEEPKIN_LIB_freetype})
    set(PEEPKIN_FONTS_LOADED ON)
  else()
    message(STATUS "peepkin links the toolkit shared: no static library, or one of its libraries is missing")
  endif()
endif()

add_executable(peepkin ${PEEPKIN_X11_SOURCES})
if(PEEPKIN_FONTS_LOADED)
  set_source_files_properties(platform/x11/fontlibs.cpp PROPERTIES COMPILE_DEFINITIONS PEEPKIN_FONTS_LOADED=1)
endif()
# The program's own relocations (some 5,800, nearly all of the C++ runtime's
# and the toolkit's tables) packed: fewer to read at every start, and fewer
# pages written.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" PEEPKIN_LINKER_PACKS_RELOCS)
if(PEEPKIN_LINKER_PACKS_RELOCS AND NOT PEEPKIN_SANITIZE)
  target_link_options(peepkin PRIVATE -Wl,-z,pack-relative-relocs)
endif()
peepkin_include_only(peepkin platform/framework platform/posix platform/x11)
# Xft's header includes FreeType's.
target_include_directories(peepkin PRIVATE $<TARGET_PROPERTY:X11::Xft,INTERFACE_INCLUDE_DIRECTORIES>
                                           $<TARGET_PROPERTY:Freetype::Freetype,INTERFACE_INCLUDE_DIRECTORIES>
                                           ${PEEPKIN_DBUS_HEADERS})
target_link_libraries(peepkin PRIVATE peepkin_main peepkin_program peepkin_posix ${PEEPKIN_FLTK_LINK} ${PEEPKIN_X11_LINK}
                                      ${X11_Xi_LIB} ${CMAKE_DL_LIBS} Threads::Threads)

file(GLOB PEEPKIN_TASKLIST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/peepkin-tasklist/*.cpp)
# It opens where the eyes would place it: their rule and the display's scale are
# built in from the program's and the back end's own files.
add_executable(peepkin-tasklist ${PEEPKIN_TASKLIST_SOURCES} commands/boxes.cpp placement/monitors.cpp
                                platform/x11/monitors.cpp platform/x11/displayscale.cpp)
peepkin_include_only(peepkin-tasklist platform/framework platform/x11 commands placement)
target_link_libraries(peepkin-tasklist PRIVATE peepkin_framework peepkin_fltk ${X11_Xinerama_LIB})

# The program looks for its task list beside itself, in the build tree as installed.
install(TARGETS peepkin peepkin-tasklist RUNTIME DESTINATION bin)

file(GLOB PEEPKIN_E2E_PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/x11/*.cpp)
if(PEEPKIN_E2E_PROBE_SOURCES)
  add_executable(peepkin-x11-probe ${PEEPKIN_E2E_PROBE_SOURCES})
  target_include_directories(peepkin-x11-probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(peepkin-x11-probe PRIVATE peepkin_program ${X11_LIBRARIES} ${X11_Xext_LIB} ${X11_Xtst_LIB}
                        ${X11_X11_xcb_LIB} ${X11_xcb_LIB})
endif()

# The fault suite's hostile X clients, and the mirror of other windows under a
# stream of bogus activations.
add_executable(peepkin-hostile-x11 tests/faults/hostile_x11.cpp)
target_link_libraries(peepkin-hostile-x11 PRIVATE ${X11_LIBRARIES})
add_executable(peepkin-mirror-churn tests/faults/mirror_churn.cpp platform/x11/windowmirror.cpp
                                    platform/x11/xprops.cpp)
target_include_directories(peepkin-mirror-churn PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(peepkin-mirror-churn PRIVATE ${X11_LIBRARIES} ${X11_X11_xcb_LIB} ${X11_xcb_LIB})
