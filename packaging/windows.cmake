# The Windows package: an NSIS installer and a zip of the same tree,
#   bin\ovaro-parametrage.exe and its console twin bin\ovaro-parametrage.com (the same
#       program built as a console program, which cmd runs for "ovaro-parametrage"),
#       the Qt and MinGW DLLs, the platform and style
#       plugins, Qt's French texts and a qt.conf that points Qt at them;
#   share\ovaro-parametrage\station_fm2.csv.
# The program's folder holds no station directory, so it keeps its backup in
# the user's application data (%APPDATA%\ovaro-parametrage), as on Linux.
# `cpack` in the build folder writes ovaro-parametrage-<version>-win64.exe and .zip.
set(qt ${OVARO_QT_WINDOWS_PREFIX})
install(TARGETS ovaro-parametrage ovaro-parametrage-console RUNTIME DESTINATION bin)
install(FILES ${OVARO_MINGW_DLLS} ${OVARO_QT_WINDOWS_BIN}/Qt6Core.dll ${OVARO_QT_WINDOWS_BIN}/Qt6Gui.dll
              ${OVARO_QT_WINDOWS_BIN}/Qt6Widgets.dll
        DESTINATION bin)
install(FILES ${qt}/plugins/platforms/qwindows.dll DESTINATION bin/platforms)
install(FILES ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION bin/styles)

# Qt's own French words (the buttons of its dialogs): the .qm files are the
# same on every system, Debian's qt6-translations-l10n has them.
find_file(OVARO_QTBASE_FR qtbase_fr.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT OVARO_QTBASE_FR)
  message(FATAL_ERROR "qtbase_fr.qm not found: apt-get install qt6-translations-l10n")
endif()
install(FILES ${OVARO_QTBASE_FR} DESTINATION bin/translations)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf "[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt.conf DESTINATION bin)

# The DLLs as shipped carry their debugging sections (libstdc++ alone 23 MB).
if(CMAKE_STRIP)
  install(CODE "
    file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/*.dll\")
    foreach(dll IN LISTS dlls)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/data/station_fm2.csv DESTINATION share/ovaro-parametrage)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME ovaro-parametrage)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ovaro-parametrage developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Éditeur des réglages du baladeur ovaro")
set(CPACK_PACKAGE_FILE_NAME ovaro-parametrage-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ovaro-parametrage)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ovaro-parametrage)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The Start-menu entry, with the icon of the executable.
set(CPACK_PACKAGE_EXECUTABLES ovaro-parametrage "Paramètrage ovaro")
set(CPACK_NSIS_DISPLAY_NAME "Paramètrage ovaro ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Paramètrage ovaro")
# A 64-bit installer for a 64-bit program (it also runs where Wine has no 32-bit half).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_MUI_ICON ${OVARO_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${OVARO_WINDOWS_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\ovaro-parametrage.exe)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_URL_INFO_ABOUT ${PROJECT_HOMEPAGE_URL})
# The last page offers to start it.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN ovaro-parametrage.exe)
# The installer's own script, in French (windows/NSIS.template.in): cpack looks for it on the
# module path first.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR}/windows)
include(CPack)
