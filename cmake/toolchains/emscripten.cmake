# WebAssembly for the browser and node, with Debian's emscripten (Debian:
# emscripten, nodejs). The programs and tests are run under node, which
# reaches the build machine's files through emscripten's NODERAWFS.
#
# emcmake would pass node a flag that node 20 no longer takes; naming the
# emulator here keeps emscripten's own choice out.
find_program(CFGSHOW_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CFGSHOW_NODE})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emscripten leaves a thrown exception uncaught unless told otherwise; the
# program catches std::bad_alloc, as on every other platform. -msimd128 gives
# the byte scans WebAssembly's 128-bit vectors (src/format/byte_scan.h).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
# A linker warning is an error: wasm-ld's "function signature mismatch"
# warns of a call that traps ("unreachable") at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -Wl,--fatal-warnings")
# The web preset's build, the one that ships: optimised for speed, across the
# sources at link time too, the fastest of the builds measured for a module
# that stays small (bench/README.md, "The WebAssembly lister"). CMake's own
# link-time switch asks for thin LTO, which Debian 12's emscripten cannot
# link.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O3 -DNDEBUG -flto")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-O3 -flto")

# emscripten's optimiser runs under node and needs Debian's acorn, which node
# finds only where NODE_PATH names Debian's folder of node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
