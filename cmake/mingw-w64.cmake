# Shared part of the MinGW-w64 toolchain files: Debian's cross compilers of
# the win32 thread model for the triple in KELO_MINGW_TRIPLE (CMake finds the
# matching binutils, gcc-ar and dlltool by the same prefix).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KELO_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KELO_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${KELO_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
