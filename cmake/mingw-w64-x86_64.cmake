# Cross build for 64-bit Windows with Debian's MinGW-w64, tests run under Wine (as scripts/test.sh
# does it; the benchmarks need Google Benchmark and OpenSSL, which Debian has only for Linux):
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCHECKMD5_BENCHMARKS=OFF
#   WINEPREFIX=$PWD/build/windows/wineprefix ctest --test-dir build/windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix flavour, because the win32 one has no std::thread or std::mutex.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime and winpthread linked in, so that a built program runs from any folder,
# under Wine or on a Windows machine, without MinGW's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(CHECKMD5_WINE NAMES wine wine64)
if(CHECKMD5_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CHECKMD5_WINE})
endif()
