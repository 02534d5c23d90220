# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS).
# 1. A .deb is an ar archive whose three members cpack writes with the packer's umask: their
#    mode field (8 bytes at offset 40 of each 60-byte member header) is set to 100644, as
#    dpkg-deb writes it.
# 2. A zip's members carry, in their Info-ZIP "ux" extra fields (id 0x7875, in the local and the
#    central headers), the packer's user and group ids: they are set to 0 (root), as in the .deb.
# 3. SHA256SUMS beside the packages: one line per package of this version in the folder
#    (sha256sum -c SHA256SUMS checks them), rewritten after each generator.

# The little-endian number of SIZE bytes at byte OFFSET of HEX (file(READ ... HEX) output).
function(ovaro_le hex offset size out_var)
  set(digits "")
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last})
    math(EXPR at "(${offset} + ${i}) * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    set(digits "${byte}${digits}")
  endforeach()
  math(EXPR value "0x${digits}")
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

# Zeros over COUNT bytes at OFFSET of FILE.
function(ovaro_zero file offset count)
  if(count GREATER 0)
    execute_process(COMMAND dd if=/dev/zero "of=${file}" bs=1 seek=${offset} count=${count} conv=notrunc
                            status=none COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()

# The uid and gid of every "ux" field among the LENGTH bytes of extra fields at START.
function(ovaro_zip_owner_to_root zip start length)
  if(length EQUAL 0)
    return()
  endif()
  file(READ "${zip}" extra OFFSET ${start} LIMIT ${length} HEX)
  set(p 0)
  while(p LESS length)
    ovaro_le("${extra}" ${p} 2 id)
    math(EXPR at "${p} + 2")
    ovaro_le("${extra}" ${at} 2 field_size)
    if(id EQUAL 30837)  # 0x7875: version (1 byte), uid size, uid, gid size, gid
      math(EXPR at "${p} + 5")
      ovaro_le("${extra}" ${at} 1 uid_size)
      math(EXPR uid_at "${start} + ${p} + 6")
      ovaro_zero("${zip}" ${uid_at} ${uid_size})
      math(EXPR at "${p} + 6 + ${uid_size}")
      ovaro_le("${extra}" ${at} 1 gid_size)
      math(EXPR gid_at "${start} + ${at} + 1")
      ovaro_zero("${zip}" ${gid_at} ${gid_size})
    endif()
    math(EXPR p "${p} + 4 + ${field_size}")
  endwhile()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  # The end of central directory record: the last 22 bytes (cpack writes no comment).
  file(SIZE "${package}" size)
  math(EXPR at "${size} - 22")
  file(READ "${package}" end OFFSET ${at} LIMIT 22 HEX)
  if(NOT end MATCHES "^504b0506")
    message(FATAL_ERROR "${package}: no end of central directory record where it is looked for")
  endif()
  ovaro_le("${end}" 10 2 entries)
  ovaro_le("${end}" 16 4 entry)
  foreach(n RANGE 1 ${entries})
    file(READ "${package}" central OFFSET ${entry} LIMIT 46 HEX)
    if(NOT central MATCHES "^504b0102")
      message(FATAL_ERROR "${package}: no central directory entry at offset ${entry}")
    endif()
    ovaro_le("${central}" 28 2 name_length)
    ovaro_le("${central}" 30 2 extra_length)
    ovaro_le("${central}" 32 2 comment_length)
    ovaro_le("${central}" 42 4 local)
    math(EXPR at "${entry} + 46 + ${name_length}")
    ovaro_zip_owner_to_root("${package}" ${at} ${extra_length})
    file(READ "${package}" header OFFSET ${local} LIMIT 30 HEX)
    if(NOT header MATCHES "^504b0304")
      message(FATAL_ERROR "${package}: no local header at offset ${local}")
    endif()
    ovaro_le("${header}" 26 2 local_name_length)
    ovaro_le("${header}" 28 2 local_extra_length)
    math(EXPR at "${local} + 30 + ${local_name_length}")
    ovaro_zip_owner_to_root("${package}" ${at} ${local_extra_length})
    math(EXPR entry "${entry} + 46 + ${name_length} + ${extra_length} + ${comment_length}")
  endforeach()
endforeach()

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
