# The classes of processor the build tells apart, decided here alone.
# wendle_processor_class(<variable> <processor>) sets <variable> to the
# class of <processor> (a CMAKE_SYSTEM_PROCESSOR or CMAKE_HOST_SYSTEM_PROCESSOR
# value): x86_64, aarch64, or other; and wasm in a build with Emscripten,
# whatever processor its toolchain names.
function(wendle_processor_class variable processor)
  if(EMSCRIPTEN)
    set(class wasm)
  elseif(processor MATCHES "^(x86_64|AMD64|amd64)$")
    set(class x86_64)
  elseif(processor MATCHES "^(aarch64|arm64|ARM64)$")
    set(class aarch64)
  else()
    set(class other)
  endif()
  set(${variable} ${class} PARENT_SCOPE)
endfunction()
