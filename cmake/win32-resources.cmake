# What the Windows program's resource script takes from the build: the
# program's icon, made of the committed PNGs (res/icons) with icotool, and its
# version, from project(). Both land in PEEPKIN_WIN32_GENERATED, which the
# script searches.
set(PEEPKIN_WIN32_GENERATED ${PROJECT_BINARY_DIR}/win32-generated)
file(MAKE_DIRECTORY ${PEEPKIN_WIN32_GENERATED})

# Windows versions have four numbers; the project states two or three.
foreach(part MAJOR MINOR PATCH TWEAK)
  set(PEEPKIN_VERSION_${part} ${PROJECT_VERSION_${part}})
  if("${PEEPKIN_VERSION_${part}}" STREQUAL "")
    set(PEEPKIN_VERSION_${part} 0)
  endif()
endforeach()
set(PEEPKIN_VERSION_TEXT ${PEEPKIN_VERSION_MAJOR}.${PEEPKIN_VERSION_MINOR}.${PEEPKIN_VERSION_PATCH})
set(PEEPKIN_WIN32_VERSION_HEADER ${PEEPKIN_WIN32_GENERATED}/peepkin-version.h)
file(CONFIGURE OUTPUT ${PEEPKIN_WIN32_VERSION_HEADER} CONTENT [[
// Made by the build from the project's version (CMakeLists.txt).
#define PEEPKIN_VERSION_NUMBERS @PEEPKIN_VERSION_MAJOR@,@PEEPKIN_VERSION_MINOR@,@PEEPKIN_VERSION_PATCH@,@PEEPKIN_VERSION_TWEAK@
#define PEEPKIN_VERSION_TEXT "@PEEPKIN_VERSION_TEXT@"
]] @ONLY)

# Every size res/icons holds; the largest stays PNG inside the icon (as Windows
# keeps 256-pixel icons), the others are bitmaps that any version reads.
find_program(PEEPKIN_ICOTOOL icotool)
if(NOT PEEPKIN_ICOTOOL)
  message(FATAL_ERROR "The Windows build makes its icon with icotool: tools/install-deps.sh test installs it "
                      "(Debian package icoutils).")
endif()
set(PEEPKIN_WIN32_ICON ${PEEPKIN_WIN32_GENERATED}/peepkin.ico)
set(PEEPKIN_ICON_SIZES 16 22 24 32 48 64 128)
set(PEEPKIN_ICON_PNGS)
foreach(size ${PEEPKIN_ICON_SIZES})
  list(APPEND PEEPKIN_ICON_PNGS ${PROJECT_SOURCE_DIR}/res/icons/peepkin-${size}.png)
endforeach()
add_custom_command(OUTPUT ${PEEPKIN_WIN32_ICON}
                   COMMAND ${PEEPKIN_ICOTOOL} --create --output=${PEEPKIN_WIN32_ICON} ${PEEPKIN_ICON_PNGS}
                           --raw=${PROJECT_SOURCE_DIR}/res/icons/peepkin-256.png
                   DEPENDS ${PEEPKIN_ICON_PNGS} ${PROJECT_SOURCE_DIR}/res/icons/peepkin-256.png VERBATIM)
add_custom_target(peepkin-icon DEPENDS ${PEEPKIN_WIN32_ICON})
add_dependencies(peepkin peepkin-icon)
