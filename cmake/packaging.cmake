# Debian packages, made by cpack -G DEB in the build tree: wendle, the
# program and its manual page; libwendle-dev, the library for embedding.
# Built with CMAKE_INSTALL_PREFIX=/usr (the package preset), the library
# goes in the multiarch folder, lib/<triplet>, as Debian expects.
set(CPACK_PACKAGE_NAME wendle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WENDLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME wendle)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
# The synopsis, the first line of each description, is the project's.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "wendle is a filter: it reads standard input, rewrites each piece of it
(a line, or a part of at most 198 bytes of a longer one) by a fixed,
ordered table of seventeen rules (dropped aitches, th to f or v, The to
Ve, -ing to -in, -st to -s, ou to ah, my to me, lady to lidy) and writes
the result to standard output, with a banner on standard error.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libwendle-dev)
set(CPACK_DEBIAN_DEVELOPMENT_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "wendle's engine, for embedding in C++17 or C++20 programs: the static
library, built position-independent, its header <wendle/wendle.hpp>, a
CMake package (find_package(wendle) gives wendle::wendle) and a
pkg-config file.")
include(CPack)
