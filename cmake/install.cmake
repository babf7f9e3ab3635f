# What an install puts where: the program and its manual page, for users;
# the library, its headers and what finds them, for programmers; the
# Python package, where it is built; and for each, its licence and
# changelog in the form Debian reads.
include(CMakePackageConfigHelpers)
include(cmake/debian_docs.cmake)

install(TARGETS wendle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${WENDLE_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${WENDLE_DEBIAN_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/wendle COMPONENT program)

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
file(RELATIVE_PATH WENDLE_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
configure_file(cmake/wendle.pc.in wendle.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wendle.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
install(FILES ${WENDLE_DEBIAN_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libwendle-dev
        COMPONENT development)

# The Python package, for Python programmers: the extension module and the
# package's Python files, and its licence and changelog as the others'.
if(WENDLE_BUILD_PYTHON)
  # Its documents are made with it, for a build of the module alone.
  add_dependencies(wendle_python wendle_debian_docs)
  install(TARGETS wendle_python LIBRARY DESTINATION ${WENDLE_PYTHON_INSTALL_DIR}/wendle COMPONENT python)
  list(TRANSFORM WENDLE_PYTHON_FILES PREPEND ${PROJECT_SOURCE_DIR}/python/ OUTPUT_VARIABLE python_files)
  install(FILES ${python_files} DESTINATION ${WENDLE_PYTHON_INSTALL_DIR}/wendle COMPONENT python)
  install(FILES ${WENDLE_DEBIAN_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-wendle COMPONENT python)
endif()
