# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS).
# 1. A .deb is an ar archive whose three members cpack writes with the packer's umask: their
#    mode field (8 bytes at offset 40 of each 60-byte member header) is set to 100644, as
#    dpkg-deb writes it.
# 2. SHA256SUMS beside the packages: one line per package of this version in the folder
#    (sha256sum -c SHA256SUMS checks them), rewritten after each generator.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-mode")
  file(WRITE "${mode_file}" "100644  ")
  set(offset 8)  # after "!<arch>\n"
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at offset ${offset}")
    endif()
    math(EXPR mode_offset "${offset} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
                    INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()

# cpack copies the packages to CPACK_PACKAGE_DIRECTORY after this script: this generator's come
# from where they are now, the other generators' from that folder.
set(folder "${CPACK_PACKAGE_DIRECTORY}")
file(GLOB packages "${folder}/${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_*.deb"
                   "${folder}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-*.exe"
                   "${folder}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-*.zip")
set(names "")
foreach(package IN LISTS packages CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  list(APPEND names ${name})
  set(path_${name} "${package}")  # this generator's, listed last, win
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 "${path_${name}}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE "${folder}/SHA256SUMS" "${sums}")
