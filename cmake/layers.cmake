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

# The cut rule, the candidate pass, byte moves, the squeeze table.
add_library(wendle_pass INTERFACE)
target_include_directories(wendle_pass INTERFACE ${WENDLE_ENGINE_DIR}/pass)
target_link_libraries(wendle_pass INTERFACE wendle_rules)

# The kernels' headers: what a kernel is, the registry, the target regions,
# the generic kernel and each instruction set's layer under it.
add_library(wendle_kernel_headers INTERFACE)
target_include_directories(wendle_kernel_headers INTERFACE ${WENDLE_ENGINE_DIR}/kernels)
target_link_libraries(wendle_kernel_headers INTERFACE wendle_pass)

# The kernels' target regions, a row each: the region, which names its
# kernel and its file (kernels/kernel_<region>.cpp); the class of
# processor it is built for (cmake/processor.cmake), or any; and the
# options, if any, that every file of an engine with the region is
# compiled with, where the region's instruction set cannot be given to
# its functions alone: such a region is in the engines that ask for it
# (the SIMD128 module's, web/), the others in every engine built for
# their processor.
set(WENDLE_REGIONS
    # region  processor  options
    "scalar   any"
    "sse2     x86_64"
    "ssse3    x86_64"
    "avx2     x86_64"
    "avx512   x86_64"
    "neon     aarch64"
    "simd128  wasm       -msimd128 -mbulk-memory")

wendle_processor_class(WENDLE_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})

# wendle_region(<region> <processor variable> <options variable>)
# The processor class and the options of a row of WENDLE_REGIONS.
function(wendle_region region processor_variable options_variable)
  foreach(row IN LISTS WENDLE_REGIONS)
    separate_arguments(fields UNIX_COMMAND "${row}")
    list(POP_FRONT fields name processor)
    if(name STREQUAL region)
      set(${processor_variable} ${processor} PARENT_SCOPE)
      set(${options_variable} ${fields} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no target region ${region} in WENDLE_REGIONS")
endfunction()

# The regions this build's processor has: every engine's, and those that
# only the engines that ask for them have.
set(WENDLE_ENGINE_REGIONS "")
set(WENDLE_ASKED_REGIONS "")
foreach(row IN LISTS WENDLE_REGIONS)
  separate_arguments(fields UNIX_COMMAND "${row}")
  list(POP_FRONT fields region processor)
  if(processor STREQUAL "any" OR processor STREQUAL WENDLE_PROCESSOR)
    if(fields)
      list(APPEND WENDLE_ASKED_REGIONS ${region})
    else()
      list(APPEND WENDLE_ENGINE_REGIONS ${region})
    endif()
  endif()
endforeach()

set(WENDLE_LIBRARY_SOURCES ${WENDLE_ENGINE_DIR}/rewrite_line.cpp ${WENDLE_ENGINE_DIR}/translator.cpp
                           ${WENDLE_ENGINE_DIR}/engine_description.cpp)

# wendle_add_engine(<name> [KERNEL <fixed kernel>] [REGION <region asked for>])
# The engine as a static library <name>: the entry points and the
# translator, on the kernels of this build's processor compiled as
# <name>_kernels, and the region asked for with the options it needs.
function(wendle_add_engine name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "KERNEL;REGION" "")
  set(regions ${WENDLE_ENGINE_REGIONS})
  set(options "")
  if(ARG_REGION)
    wendle_region(${ARG_REGION} processor options)
    list(APPEND regions ${ARG_REGION})
  endif()
  set(sources ${WENDLE_ENGINE_DIR}/kernels/kernel_dispatch.cpp)
  foreach(region IN LISTS regions)
    list(APPEND sources ${WENDLE_ENGINE_DIR}/kernels/kernel_${region}.cpp)
  endforeach()
  add_library(${name}_kernels OBJECT ${sources})
  target_link_libraries(${name}_kernels PUBLIC wendle_kernel_headers PRIVATE wendle_warnings wendle_hardening)
  target_compile_options(${name}_kernels PRIVATE ${options})
  if(ARG_KERNEL)
    target_compile_definitions(${name}_kernels PRIVATE WENDLE_KERNEL="${ARG_KERNEL}")
  endif()
  add_library(${name} STATIC ${WENDLE_LIBRARY_SOURCES} $<TARGET_OBJECTS:${name}_kernels>)
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:wendle_kernel_headers> $<BUILD_INTERFACE:wendle_warnings>
                                        $<BUILD_INTERFACE:wendle_hardening>)
  target_compile_options(${name} PRIVATE ${options})
  # Built as C++20; a program that uses it needs no more than C++17.
  target_compile_features(${name} PRIVATE cxx_std_20 INTERFACE cxx_std_17)
  # A static library's code becomes part of the program or shared object
  # that links it, and stays private to it: a shared object with the
  # engine inside exports none of the engine's functions, so two of them
  # with different versions of it never meet at run time.
  set_target_properties(${name} ${name}_kernels PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# wendle_check_headers(<layer target> <folder>)
# Each header of the folder, and of its generic/ folder, compiled alone
# against its layer. A header that asks for a target region is compiled
# inside one, after the headers every region follows
# (kernel_prelude.hpp): the region it names, where this build's processor
# has it, with the region's options; a stand-in where it takes any.
function(wendle_check_headers layer folder)
  file(GLOB headers RELATIVE ${folder} ${folder}/*.hpp ${folder}/generic/*.hpp)
  set(sources "")
  foreach(header IN LISTS headers)
    file(READ ${folder}/${header} text)
    set(content "#include \"${header}\"\n")
    set(options "")
    if(text MATCHES "#ifndef WENDLE_TARGET_REGION_([A-Z0-9]+)\n")
      string(TOLOWER ${CMAKE_MATCH_1} region)
      if(NOT region IN_LIST WENDLE_ENGINE_REGIONS AND NOT region IN_LIST WENDLE_ASKED_REGIONS)
        continue()
      endif()
      wendle_region(${region} processor options)
      set(content "#include \"kernel_prelude.hpp\"\n#include \"target_${region}_begin.hpp\"\n${content}")
      set(content "${content}#include \"target_end.hpp\"\n")
    elseif(text MATCHES "#ifndef WENDLE_TARGET_REGION\n")
      set(content "#include \"kernel_prelude.hpp\"\n#define WENDLE_TARGET_REGION header_check\n${content}")
    elseif(header MATCHES "^target_")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER ${header} source_name)
    set(source ${PROJECT_BINARY_DIR}/header_checks/${layer}/${source_name}.cpp)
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
