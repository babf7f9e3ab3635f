# What an install puts where: the program and its manual page, for users;
# the library, its headers and what finds them, for programmers; the
# Python package, where it is built, for Python programmers; and for each,
# unless debhelper installs them (the debian/ build), its copyright and
# changelogs where Debian keeps them.
include(CMakePackageConfigHelpers)
include(cmake/debian_docs.cmake)
option(WENDLE_INSTALL_DEBIAN_DOCS "Install each package's copyright and changelogs under share/doc" ON)

install(TARGETS wendle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${WENDLE_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

install(TARGETS wendle_engine EXPORT wendle-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/wendle/wendle.hpp ${PROJECT_BINARY_DIR}/include/wendle/version.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/wendle COMPONENT development)
install(EXPORT wendle-targets NAMESPACE wendle:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/wendle
        COMPONENT development)
configure_package_config_file(cmake/wendle-config.cmake.in wendle-config.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/wendle)
write_basic_package_version_file(wendle-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/wendle-config.cmake ${PROJECT_BINARY_DIR}/wendle-config-version.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/wendle COMPONENT development)

# wendle.pc names the prefix the tree is installed under, which
# `cmake --install --prefix` may set after configuring: it is completed
# when installed.
configure_file(cmake/wendle.pc.in wendle.pc.in @ONLY)
install(CODE "file(READ [[${PROJECT_BINARY_DIR}/wendle.pc.in]] text)
string(REPLACE %INSTALL_PREFIX% \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
file(WRITE [[${PROJECT_BINARY_DIR}/wendle.pc]] \"\${text}\")" COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/wendle.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The Python package: the extension module and the package's Python files.
if(WENDLE_BUILD_PYTHON)
  install(TARGETS wendle_python LIBRARY DESTINATION ${WENDLE_PYTHON_INSTALL_DIR}/wendle COMPONENT python)
  list(TRANSFORM WENDLE_PYTHON_FILES PREPEND ${PROJECT_SOURCE_DIR}/python/ OUTPUT_VARIABLE python_files)
  install(FILES ${python_files} DESTINATION ${WENDLE_PYTHON_INSTALL_DIR}/wendle COMPONENT python)
endif()

if(WENDLE_INSTALL_DEBIAN_DOCS)
  install(FILES ${WENDLE_DEBIAN_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/wendle COMPONENT program)
  install(FILES ${WENDLE_DEBIAN_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libwendle-dev
          COMPONENT development)
  if(WENDLE_BUILD_PYTHON)
    # Made with the module, for a build of the module alone.
    add_dependencies(wendle_python wendle_debian_docs)
    install(FILES ${WENDLE_DEBIAN_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-wendle COMPONENT python)
  endif()
endif()
