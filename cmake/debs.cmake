# `cmake --build BUILD --target debs`: the packages wendle and
# libwendle-dev made from this build tree by cmake/make_debs.sh, for the
# architecture the build is for. The debian/ build makes the packages
# for the build machine; this target makes them in a cross build (the
# arm64-package preset).
add_custom_target(debs COMMAND ${PROJECT_SOURCE_DIR}/cmake/make_debs.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                               ${CMAKE_CXX_COMPILER} ${CMAKE_STRIP}
                  DEPENDS wendle wendle_engine wendle_debian_docs VERBATIM)
