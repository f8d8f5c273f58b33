# Settings for a build with Emscripten (emcmake cmake ...): the core, its tests
# and the driver as WebAssembly programs run under node, and the web page
# (web/, which sets its own link options).
#
# Errors are C++ exceptions; Emscripten catches them only when both compiling
# and linking say so, and otherwise aborts at the first throw.
add_compile_options(-fexceptions)
# Programs run under node read the oracle vectors and the driver's files from
# the real file system, and end with main's exit status.
add_link_options(-fexceptions -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
# Emscripten's node glue brings its own fetch; node 18 and later have one that
# clashes with it unless switched off.
find_program(REACTANCE_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${REACTANCE_NODE};--no-experimental-fetch" CACHE STRING
    "How the build runs WebAssembly programs" FORCE)
