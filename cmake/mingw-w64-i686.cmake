# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the Windows program for 32-bit Windows with Debian's mingw-w64
# compilers (the posix threads variant, as for 64-bit). Debian's 64-bit Wine
# cannot run 32-bit programs, so nothing built here is run: use with
# -DKALVORO_GUI=OFF -DKALVORO_SOUND=OFF -DKALVORO_BENCH=OFF -DKALVORO_TESTS=OFF.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KALVORO_MINGW_TRIPLE i686-w64-mingw32)

set(CMAKE_C_COMPILER ${KALVORO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALVORO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KALVORO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KALVORO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time libraries are linked in, so the program runs
# without copies of them beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# No CMAKE_CROSSCOMPILING_EMULATOR: without one the build makes its sound set
# with a generator built for this machine (sounds/CMakeLists.txt).
