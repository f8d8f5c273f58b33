# WebAssembly with Debian's Emscripten, the same as configuring through
# emcmake: its own toolchain file, found beside the emcc that is on the path.
# The programs run under node (cmake/WebAssembly.cmake says how).
find_program(REACTANCE_EMCC emcc REQUIRED)
get_filename_component(emscripten_root "${REACTANCE_EMCC}" REALPATH)
get_filename_component(emscripten_root "${emscripten_root}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
