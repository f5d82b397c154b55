# 32-bit x86 Linux, cross-compiled (Debian: g++-i686-linux-gnu). An x86-64
# kernel runs its programs natively, through the dynamic loader of the cross
# compiler's own C library; qemu-user would pass their system calls to the
# 64-bit kernel, which hides the limits of a 32-bit process.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
