# Debian packages, made by cpack -G DEB in the build tree: wendle, the
# program and its manual page; libwendle-dev, the library for embedding;
# and, where the Python package is built, python3-wendle.
# Built with CMAKE_INSTALL_PREFIX=/usr (the package preset), the library
# goes in the multiarch folder, lib/<triplet>, as Debian expects.
set(CPACK_PACKAGE_NAME wendle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL program development)
if(WENDLE_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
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

# The extension module is built for one version of Python 3, the one the
# build found, so the package asks for that version and no other, as
# Debian's own packages of extension modules do.
math(EXPR python_next_minor "${Python3_VERSION_MINOR} + 1")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-wendle)
set(CPACK_DEBIAN_PYTHON_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${python_next_minor})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS python3-distributed)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "wendle's engine for Python 3: translate() respells a str or bytes as the
wendle program does, byte for byte; Translator streams in bounded memory,
its output to a callback; translate_stream() respells a binary file into
another; and wendle.dask respells files on a Dask cluster exactly, in
line-aligned blocks. The engine runs with the GIL released.")
# Byte-compiled when installed, and the compiled files removed with it,
# as Debian's Python packages are.
configure_file(${PROJECT_SOURCE_DIR}/cmake/python3-wendle.postinst ${PROJECT_BINARY_DIR}/python3-wendle/postinst COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/python3-wendle.prerm ${PROJECT_BINARY_DIR}/python3-wendle/prerm COPYONLY)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/python3-wendle/postinst
                                              ${PROJECT_BINARY_DIR}/python3-wendle/prerm)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
