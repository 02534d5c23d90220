# The program for Windows, cross-built with MinGW-w64 against a Qt for Windows
# (tools/windows builds both): the DLLs it needs, Wine to run the tests, and
# the package (an NSIS installer and a zip).

# No link time in the PE headers: the program rebuilds to the same bytes (the cached Qt for
# Windows is linked so too, tools/windows).
add_link_options(-Wl,--no-insert-timestamp)

# The MinGW runtime the program and Qt link against.
set(OVARO_MINGW_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  get_filename_component(path "${path}" REALPATH)
  list(APPEND OVARO_MINGW_DLLS ${path})
endforeach()
set(OVARO_QT_WINDOWS_PREFIX ${QT6_INSTALL_PREFIX})
set(OVARO_QT_WINDOWS_BIN ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})

# Tests run under Wine, each in the build folder's own Wine prefix.
if(CMAKE_CROSSCOMPILING AND OVARO_BUILD_TESTS)
  find_program(OVARO_WINE wine)
  if(NOT OVARO_WINE)
    message(WARNING "wine not found: the Windows tests cannot run here (apt-get install wine)")
  endif()
  set(OVARO_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
  set(dll_dirs ${OVARO_QT_WINDOWS_BIN})
  foreach(dll IN LISTS OVARO_MINGW_DLLS)
    get_filename_component(dir ${dll} DIRECTORY)
    list(APPEND dll_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dll_dirs)
  list(JOIN dll_dirs "|" OVARO_WINE_DLL_DIRS)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/tests/windows/wine-test run ${OVARO_WINE_PREFIX} ${OVARO_WINE_DLL_DIRS})

  # Run from the build tree under Wine, the program and the tests find Qt's
  # plugins in the Qt for Windows and Qt's French texts in Debian's
  # qt6-translations-l10n (Wine's drive Z: is the root of the Linux system).
  set(qt_conf "[Paths]\nPrefix=Z:${OVARO_QT_WINDOWS_PREFIX}\nTranslations=Z:/usr/share/qt6/translations\n")
  file(WRITE ${PROJECT_BINARY_DIR}/qt.conf "${qt_conf}")
  file(WRITE ${PROJECT_BINARY_DIR}/tests/qt.conf "${qt_conf}")

  # The end-to-end test moves the player between drive letters through Wine's mount manager.
  add_executable(ovaro-wine-drive ${PROJECT_SOURCE_DIR}/tests/windows/wine-drive.cpp)
endif()
