# The Linux program on X11 (FLTK 1.3 and Xlib), its task-list helper, and the
# probe of the end-to-end tests. Included with PEEPKIN_X11_SOURCES set.

find_program(FLTK_CONFIG fltk-config REQUIRED)
execute_process(COMMAND ${FLTK_CONFIG} --cxxflags OUTPUT_VARIABLE FLTK_CXXFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${FLTK_CONFIG} --ldflags OUTPUT_VARIABLE FLTK_LDFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(FLTK_CXXFLAGS UNIX_COMMAND "${FLTK_CXXFLAGS}")
separate_arguments(FLTK_LDFLAGS UNIX_COMMAND "${FLTK_LDFLAGS}")

find_package(X11 REQUIRED)
foreach(part Xext Xtst SM ICE Xinerama)
  if(NOT X11_${part}_LIB)
    message(FATAL_ERROR "libX${part} is missing (apt-get install libxext-dev libxtst-dev libsm-dev libxinerama-dev)")
  endif()
endforeach()
# XCB on Xlib's own connection: many requests sent before the first reply is read.
if(NOT X11_xcb_FOUND OR NOT X11_X11_xcb_FOUND)
  message(FATAL_ERROR "libxcb or libX11-xcb is missing (apt-get install libxcb1-dev libx11-xcb-dev)")
endif()

add_library(peepkin_fltk INTERFACE)
target_compile_options(peepkin_fltk INTERFACE ${FLTK_CXXFLAGS})
target_link_libraries(peepkin_fltk INTERFACE ${FLTK_LDFLAGS} ${X11_LIBRARIES})

add_executable(peepkin ${PEEPKIN_X11_SOURCES})
peepkin_include_only(peepkin platform/framework platform/posix platform/x11)
target_link_libraries(peepkin PRIVATE peepkin_program peepkin_posix peepkin_fltk ${X11_Xext_LIB} ${X11_Xtst_LIB}
                      ${X11_X11_xcb_LIB} ${X11_xcb_LIB} ${X11_SM_LIB} ${X11_ICE_LIB} ${X11_Xinerama_LIB} Threads::Threads)

file(GLOB PEEPKIN_TASKLIST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/peepkin-tasklist/*.cpp)
add_executable(peepkin-tasklist ${PEEPKIN_TASKLIST_SOURCES})
peepkin_include_only(peepkin-tasklist platform/x11)
target_link_libraries(peepkin-tasklist PRIVATE peepkin_fltk)

# The program looks for its task list beside itself, in the build tree as installed.
install(TARGETS peepkin peepkin-tasklist RUNTIME DESTINATION bin)

file(GLOB PEEPKIN_E2E_PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/x11/*.cpp)
if(PEEPKIN_E2E_PROBE_SOURCES)
  add_executable(peepkin-x11-probe ${PEEPKIN_E2E_PROBE_SOURCES})
  target_include_directories(peepkin-x11-probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(peepkin-x11-probe PRIVATE peepkin_program ${X11_LIBRARIES} ${X11_Xext_LIB} ${X11_Xtst_LIB}
                        ${X11_X11_xcb_LIB} ${X11_xcb_LIB})
endif()
