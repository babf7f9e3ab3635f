# The layers, each a target that may use only the layers below it (the
# picture is in CONTRIBUTING.md). A file sees the headers of its own layer
# and of those it links; a header that reaches up, or sideways into
# another layer's, is not found and stops the build. Each layer's headers
# are also compiled alone, on their layer's include path only, so that a
# header cannot lean on what the files that include it happen to see.

set(WENDLE_ENGINE_DIR ${PROJECT_SOURCE_DIR}/src/engine)
set(WENDLE_DRIVER_DIR ${PROJECT_SOURCE_DIR}/src/driver)

# The public header and the version header made from the project's
# version, as the layers inside the build see them.
add_library(wendle_public INTERFACE)
target_include_directories(wendle_public INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include)

# The rule table, and what is worked out from it at compile time.
add_library(wendle_rules INTERFACE)
target_include_directories(wendle_rules INTERFACE ${WENDLE_ENGINE_DIR}/rules)
target_link_libraries(wendle_rules INTERFACE wendle_public)
# The table held to what one pass needs of it: the build stops here if it fails.
add_library(wendle_table_checks OBJECT ${WENDLE_ENGINE_DIR}/rules/table_checks.cpp)
target_link_libraries(wendle_table_checks PRIVATE wendle_rules wendle_warnings)

# The cut rule, the passes over a text, byte moves, the squeeze table.
add_library(wendle_pass INTERFACE)
target_include_directories(wendle_pass INTERFACE ${WENDLE_ENGINE_DIR}/pass)
target_link_libraries(wendle_pass INTERFACE wendle_rules)

# The kernels' headers: what a kernel is, the registry, the target regions.
add_library(wendle_kernel_headers INTERFACE)
target_include_directories(wendle_kernel_headers INTERFACE ${WENDLE_ENGINE_DIR}/kernels)
target_link_libraries(wendle_kernel_headers INTERFACE wendle_pass)

set(WENDLE_KERNEL_SOURCES ${WENDLE_ENGINE_DIR}/kernels/kernel_dispatch.cpp ${WENDLE_ENGINE_DIR}/kernels/kernel_scalar.cpp)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND WENDLE_KERNEL_SOURCES ${WENDLE_ENGINE_DIR}/kernels/kernel_sse2.cpp
                                    ${WENDLE_ENGINE_DIR}/kernels/kernel_ssse3.cpp
                                    ${WENDLE_ENGINE_DIR}/kernels/kernel_avx2.cpp
                                    ${WENDLE_ENGINE_DIR}/kernels/kernel_avx512.cpp)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  list(APPEND WENDLE_KERNEL_SOURCES ${WENDLE_ENGINE_DIR}/kernels/kernel_neon.cpp)
endif()
# The WebAssembly module built with SIMD128 adds kernel_simd128.cpp (web/).
set(WENDLE_LIBRARY_SOURCES ${WENDLE_ENGINE_DIR}/rewrite_line.cpp ${WENDLE_ENGINE_DIR}/translator.cpp
                           ${WENDLE_ENGINE_DIR}/engine_description.cpp)

# wendle_add_engine(<name> [KERNEL <fixed kernel>] [KERNEL_SOURCES <files>] [OPTIONS <compile options>])
# The engine as a static library <name>: the entry points and the
# translator, on the kernels compiled as <name>_kernels.
function(wendle_add_engine name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "KERNEL" "KERNEL_SOURCES;OPTIONS")
  if(NOT ARG_KERNEL_SOURCES)
    set(ARG_KERNEL_SOURCES ${WENDLE_KERNEL_SOURCES})
  endif()
  add_library(${name}_kernels OBJECT ${ARG_KERNEL_SOURCES})
  target_link_libraries(${name}_kernels PUBLIC wendle_kernel_headers PRIVATE wendle_warnings wendle_hardening)
  target_compile_options(${name}_kernels PRIVATE ${ARG_OPTIONS})
  if(ARG_KERNEL)
    target_compile_definitions(${name}_kernels PRIVATE WENDLE_KERNEL="${ARG_KERNEL}")
  endif()
  add_library(${name} STATIC ${WENDLE_LIBRARY_SOURCES} $<TARGET_OBJECTS:${name}_kernels>)
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:wendle_kernel_headers> $<BUILD_INTERFACE:wendle_warnings>
                                        $<BUILD_INTERFACE:wendle_hardening>)
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  # Built as C++20; a program that uses it needs no more than C++17.
  target_compile_features(${name} PRIVATE cxx_std_20 INTERFACE cxx_std_17)
  # A static library's code becomes part of the program or shared object
  # that links it, and stays private to it: a shared object with the
  # engine inside exports none of the engine's functions, so two of them
  # with different versions of it never meet at run time.
  set_target_properties(${name} ${name}_kernels PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# wendle_check_headers(<layer target> <folder>)
# Each header of the folder compiled alone against its layer. A header
# that is only ever included inside a kernel's target region is compiled
# inside one: the region of the instruction set it needs, where the build
# can compile that one, else a stand-in. The 128-bit lanes are compiled
# after the primitives of the build's processor, in their region.
function(wendle_check_headers layer folder)
  file(GLOB headers RELATIVE ${folder} ${folder}/*.hpp)
  set(sources "")
  set(x86_64 FALSE)
  set(aarch64 FALSE)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(x86_64 TRUE)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(aarch64 TRUE)
  endif()
  foreach(header IN LISTS headers)
    file(READ ${folder}/${header} text)
    set(content "#include \"${header}\"\n")
    set(options "")
    if(text MATCHES "#ifndef WENDLE_VECTOR128_PRIMITIVES")
      if(x86_64)
        set(content "#include \"target_ssse3_begin.hpp\"\n#include \"vector128_ssse3.hpp\"\n${content}")
      elseif(aarch64)
        set(content "#include \"target_neon_begin.hpp\"\n#include \"vector128_neon.hpp\"\n${content}")
      elseif(EMSCRIPTEN)
        set(content "#include \"target_simd128_begin.hpp\"\n#include \"vector128_wasm.hpp\"\n${content}")
        set(options -msimd128)
      else()
        continue()
      endif()
      set(content "${content}#include \"target_end.hpp\"\n")
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION_SSSE3")
      if(NOT x86_64)
        continue()
      endif()
      set(content "#include \"target_ssse3_begin.hpp\"\n${content}#include \"target_end.hpp\"\n")
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION_NEON")
      if(NOT aarch64)
        continue()
      endif()
      set(content "#include \"target_neon_begin.hpp\"\n${content}#include \"target_end.hpp\"\n")
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION_SIMD128")
      if(NOT EMSCRIPTEN)
        continue()
      endif()
      set(content "#include \"target_simd128_begin.hpp\"\n${content}#include \"target_end.hpp\"\n")
      set(options -msimd128)
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION_AVX2")
      if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        continue()
      endif()
      set(content "#include \"target_avx2_begin.hpp\"\n${content}#include \"target_end.hpp\"\n")
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION_AVX512")
      if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        continue()
      endif()
      set(content "#include \"target_avx512_begin.hpp\"\n${content}#include \"target_end.hpp\"\n")
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION\n")
      set(content "#define WENDLE_TARGET_REGION header_check\n${content}")
    elseif(header MATCHES "^target_")
      continue()
    endif()
    set(source ${PROJECT_BINARY_DIR}/header_checks/${layer}/${header}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
    list(APPEND sources ${source})
  endforeach()
  add_library(${layer}_header_check OBJECT ${sources})
  target_link_libraries(${layer}_header_check PRIVATE ${layer} wendle_warnings)
endfunction()

wendle_check_headers(wendle_rules ${WENDLE_ENGINE_DIR}/rules)
wendle_check_headers(wendle_pass ${WENDLE_ENGINE_DIR}/pass)
wendle_check_headers(wendle_kernel_headers ${WENDLE_ENGINE_DIR}/kernels)
