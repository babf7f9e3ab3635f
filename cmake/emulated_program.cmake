# In a cross build, ctest runs the test programs under the emulator
# (CMAKE_CROSSCOMPILING_EMULATOR), but a test script that starts the
# program itself cannot: wendle_runnable gives it, in the program's
# place, a host program that runs it under the emulator
# (tests/emulated/run_emulated.cpp), built with the host's compiler.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WENDLE_HOST_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()

function(wendle_runnable target result)
  if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${result} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  list(TRANSFORM CMAKE_CROSSCOMPILING_EMULATOR REPLACE "(.+)" "\"\\1\"" OUTPUT_VARIABLE quoted)
  list(JOIN quoted ", " words)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/${target}-emulated.hpp)
  file(GENERATE OUTPUT ${header} CONTENT "#pragma once
inline constexpr const char* emulator_command[] = {${words}};
inline constexpr const char* emulated_program = \"$<TARGET_FILE:${target}>\";
")
  set(runner ${CMAKE_CURRENT_BINARY_DIR}/${target}-emulated)
  set(source ${PROJECT_SOURCE_DIR}/tests/emulated/run_emulated.cpp)
  add_custom_command(OUTPUT ${runner}
                     COMMAND ${WENDLE_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -static -include ${header} ${source} -o ${runner}
                     DEPENDS ${source} ${header}
                     COMMENT "Building ${target}-emulated, which runs ${target} under the emulator")
  add_custom_target(${target}_emulated ALL DEPENDS ${runner})
  set(${result} ${runner} PARENT_SCOPE)
endfunction()

# The interpreter that runs the test scripts is the host's own.
if(CMAKE_CROSSCOMPILING AND TARGET Python3::Interpreter)
  set_target_properties(Python3::Interpreter PROPERTIES CROSSCOMPILING_EMULATOR "")
endif()
