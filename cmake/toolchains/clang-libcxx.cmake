# clang with LLVM's C++ standard library, libc++, as on macOS and the BSDs
# (Debian: clang, libc++-dev, libc++abi-dev).
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
