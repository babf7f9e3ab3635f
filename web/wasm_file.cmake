# Copies a linked WebAssembly module into a folder that serves it,
# readable by all and executable by none: the linker marks it executable,
# as it would a program, and a module is only ever read.
# Usage: cmake -DMODULE=FILE -DFOLDER=DIR -P wasm_file.cmake
file(COPY ${MODULE} DESTINATION ${FOLDER} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
