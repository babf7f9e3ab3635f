# The documents a Debian package carries, made in the build tree from the
# files the debian/ build installs, compressed as debhelper compresses
# them: the manual page, and for each package the copyright file, the
# project's changelog (CHANGELOG.md) as changelog.gz and the packaging's
# (debian/changelog) as changelog.Debian.gz.
#   WENDLE_MANUAL_PAGE  the compressed manual page
#   WENDLE_DEBIAN_DOCS  copyright, changelog.gz and changelog.Debian.gz
find_program(WENDLE_GZIP gzip REQUIRED)
function(wendle_gzip from to)
  add_custom_command(OUTPUT ${to}
                     COMMAND ${CMAKE_COMMAND} -DGZIP=${WENDLE_GZIP} -DFROM=${from} -DTO=${to}
                             -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
                     DEPENDS ${from} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
endfunction()

set(WENDLE_MANUAL_PAGE ${PROJECT_BINARY_DIR}/wendle.1.gz)
set(WENDLE_DEBIAN_DOCS ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
                       ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
wendle_gzip(${PROJECT_SOURCE_DIR}/man/wendle.1 ${WENDLE_MANUAL_PAGE})
wendle_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog.gz)
wendle_gzip(${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_target(wendle_debian_docs ALL DEPENDS ${WENDLE_MANUAL_PAGE} ${PROJECT_BINARY_DIR}/changelog.gz
                                                 ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
