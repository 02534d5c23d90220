# Debian's hardening flags, as a Debian package is built with: dpkg-buildflags with every
# hardening feature on (format checks, _FORTIFY_SOURCE, the strong stack protector, relro and
# bindnow). The build type keeps its own optimisation and debug flags, and the sanitizer and
# fuzz builds leave out _FORTIFY_SOURCE. Included by the top CMakeLists.txt before any target,
# so that the program and every library get them.
find_program(OVARO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT OVARO_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found (Debian package dpkg-dev): built without Debian's hardening flags")
  return()
endif()

function(ovaro_buildflags kind out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${OVARO_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
  set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

ovaro_buildflags(CPPFLAGS cppflags)
if(OVARO_SANITIZE OR OVARO_FUZZ)
  list(FILTER cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
ovaro_buildflags(CXXFLAGS cxxflags)
ovaro_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Debian's hardening flags: ${cppflags} ${cxxflags} ${ldflags}")
