# The documents every Debian package carries, made in the build tree:
# the manual page compressed, a changelog.gz and a machine-readable
# copyright file whose licence text is the project's LICENSE.
#   WENDLE_MANUAL_PAGE  the compressed manual page
#   WENDLE_DEBIAN_DOCS  copyright and changelog.gz
set(WENDLE_PACKAGE_MAINTAINER "wendle maintainers <maintainers@wendle.example>" CACHE STRING
    "Who the Debian packages and their changelog name as maintainer")
# The day this version was released, as the changelog's trailer gives it.
set(WENDLE_RELEASE_DATE "Tue, 22 Dec 2026 00:00:00 +0000")

# The licence's terms, without its title and copyright line, as a
# copyright file's paragraph: each line indented by one space, an empty
# line written as a lone full stop.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${licence}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " WENDLE_LICENCE_TERMS " ${terms}")
configure_file(cmake/copyright.in copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(cmake/changelog.in changelog @ONLY)

find_program(WENDLE_GZIP gzip REQUIRED)
function(wendle_gzip from to)
  add_custom_command(OUTPUT ${to}
                     COMMAND ${CMAKE_COMMAND} -DGZIP=${WENDLE_GZIP} -DFROM=${from} -DTO=${to}
                             -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
                     DEPENDS ${from} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
endfunction()

set(WENDLE_MANUAL_PAGE ${PROJECT_BINARY_DIR}/wendle.1.gz)
set(WENDLE_DEBIAN_DOCS ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz)
wendle_gzip(${PROJECT_SOURCE_DIR}/man/wendle.1 ${WENDLE_MANUAL_PAGE})
wendle_gzip(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(wendle_debian_docs ALL DEPENDS ${WENDLE_MANUAL_PAGE} ${PROJECT_BINARY_DIR}/changelog.gz)
