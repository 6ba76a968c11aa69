# Removes the files that the last `cmake --install` from a build directory put in
# place, as that install recorded them. Run by the directory's `uninstall` target:
#   cmake -DRECORD=BUILD/installed-files.txt -P cmake/uninstall.cmake
# Folders are left, also when empty: bin/ or share/applications/ may hold other
# programs' files.

if(NOT DEFINED RECORD OR NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "Nothing to uninstall: no install was made from this build directory (${RECORD} is missing).")
endif()

file(STRINGS "${RECORD}" files)
set(failed)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      list(APPEND failed "${file}")
    endif()
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
if(failed)
  list(JOIN failed "\n  " failed)
  message(FATAL_ERROR "Could not remove (is the folder writable?):\n  ${failed}")
endif()
