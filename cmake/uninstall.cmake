# Removes the files that the last `cmake --install` from a build directory put in
# place, as that install recorded them. Run by the directory's `uninstall` target:
#   cmake -DRECORD=BUILD/installed-files.txt -DFOLDERS=BUILD/installed-folders.txt
#         -P cmake/uninstall.cmake
# A folder goes too when the install recorded it as holding nothing but its own
# files (share/doc/peepkin, or one it had to make) and it is empty now; others are
# left, as bin/ or share/applications/ may hold other programs' files.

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
# Deepest first, as recorded; one holding anything now (a file of the user's) stays.
if(NOT failed AND DEFINED FOLDERS AND EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" folders)
  foreach(folder IN LISTS folders)
    file(GLOB entries LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}" AND NOT entries)
      message(STATUS "Removing the empty folder ${folder}")
      # rmdir, which never takes a folder that has filled since.
      execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE ignored ERROR_QUIET)
    endif()
  endforeach()
endif()
if(failed)
  list(JOIN failed "\n  " failed)
  message(FATAL_ERROR "Could not remove (is the folder writable?):\n  ${failed}")
endif()
