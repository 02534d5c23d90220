# `cmake --build BUILD --target uninstall`: removes every file that the last `cmake --install`
# of BUILD laid down (its install_manifest.txt), then the folders the installs created
# (install_created_dirs.txt, written by the first install rule, packaging/CMakeLists.txt), each
# only if it is empty, the deepest first. Both lists name the paths under the prefix: with
# DESTDIR, as for the install, they are taken below it. Run with -DMANIFEST=... -DCREATED=...
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  set(file "$ENV{DESTDIR}${file}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
set(dirs "")
if(EXISTS "${CREATED}")
  file(STRINGS "${CREATED}" dirs)
endif()
# The deepest first: a folder's path is longer than its parent's.
list(SORT dirs ORDER DESCENDING)
foreach(dir IN LISTS dirs)
  set(dir "$ENV{DESTDIR}${dir}")
  if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
    file(GLOB entries "${dir}/*" "${dir}/.*")
    if(entries STREQUAL "")
      message(STATUS "Removing ${dir}/")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()
file(REMOVE "${MANIFEST}" "${CREATED}")
