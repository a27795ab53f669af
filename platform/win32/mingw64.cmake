# Toolchain of the Windows build of the device code: mingw-w64, 64-bit, with the POSIX thread
# model (std::mutex, which the window hook uses), through ccache when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
find_program(OSTREL_CCACHE ccache)
if(OSTREL_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${OSTREL_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OSTREL_CCACHE})
endif()
