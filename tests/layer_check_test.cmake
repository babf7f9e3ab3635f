# An include that reaches up a layer, or sideways into another layer's
# headers, stops the build; the same file in a layer that may use the
# header builds, or the failure would prove nothing.
#
# cmake -DBUILD_DIR=... -P layer_check_test.cmake
# (BUILD_DIR: the build tree whose layer_* targets are tried)

function(build target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# Each case: the target that reaches, the one that may, and the header.
set(cases "layer_reach_up|layer_reach_up_allowed|kernel_registry.hpp"
          "layer_reach_sideways|layer_reach_sideways_allowed|rewrite_rule.hpp")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 refused)
  list(GET parts 1 allowed)
  list(GET parts 2 header)
  build(${allowed} status output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "layer_check_test: ${allowed}, which may include ${header}, does not build:\n${output}")
  endif()
  build(${refused} status output)
  if(status EQUAL 0)
    message(FATAL_ERROR "layer_check_test: ${refused} built, including ${header} from a layer that may not")
  endif()
  if(NOT output MATCHES "${header}[^\n]*(No such file|not found)")
    message(FATAL_ERROR "layer_check_test: ${refused} failed, but not for want of ${header}:\n${output}")
  endif()
  message(STATUS "layer_check_test: ${refused} refused ${header} as expected")
endforeach()
