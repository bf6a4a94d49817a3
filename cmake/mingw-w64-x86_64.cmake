# Cross build for 64-bit Windows with Debian's mingw-w64. The POSIX thread
# flavour of the compilers gives the C++ library its threads; everything is
# linked statically, so the programs need only the DLLs of Windows itself;
# the linker drops the sections of those libraries that nothing calls.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")

