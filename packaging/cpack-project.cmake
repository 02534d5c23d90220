# Read by cpack before each generator (CPACK_PROJECT_CONFIG_FILE): every time stamp of the
# packages is the time of the commit they are made from, so that the same commit packs to the
# same bytes wherever and whenever it is packed. SOURCE_DATE_EPOCH, when it is set, wins (the
# Reproducible Builds convention); else the last commit's time (git); else the time of the
# changelog's latest entry (a source tree without git). The zip's members keep their times as
# local times: cpack packs in UTC.
set(ENV{TZ} UTC)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "")
  find_program(OVARO_GIT git)
  if(OVARO_GIT AND EXISTS "${CPACK_OVARO_SOURCE_DIR}/.git")
    execute_process(COMMAND ${OVARO_GIT} -C "${CPACK_OVARO_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    find_program(OVARO_PARSECHANGELOG dpkg-parsechangelog)
    if(OVARO_PARSECHANGELOG)
      execute_process(COMMAND ${OVARO_PARSECHANGELOG} -l "${CPACK_OVARO_SOURCE_DIR}/packaging/changelog"
                              -S Timestamp
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "neither git nor dpkg-parsechangelog gave a time for the package; "
                    "its time stamps are today's: set SOURCE_DATE_EPOCH")
  endif()
endif()
