# Run by cpack once the tree to pack is staged, before it is packed (CPACK_PRE_BUILD_SCRIPTS):
# whatever the umask and the clock of the one who packs, every folder is 755 and every file and
# folder has the time SOURCE_DATE_EPOCH (cpack-project.cmake). The Debian generator takes the
# times from SOURCE_DATE_EPOCH itself; NSIS and the zip take them from the files.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER dirs INCLUDE REGEX ".")
foreach(path IN LISTS dirs)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec
                          touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
