# Toolchain of the 32-bit build: the device is a 32-bit machine (ILP32), so this build compiles the
# emulator, the device code, the sample programs and their suites with the host's multilib gcc
# (-m32, i686) and runs every built program under qemu-i386, since the host kernel cannot execute
# 32-bit programs itself.
#
#   cmake -S . -B build/i386 -DOSTREL_M32=ON -DOSTREL_WINE=OFF -DOSTREL_BENCH=OFF
#
# (OSTREL_M32=ON selects this file as the toolchain.) Needs gcc-multilib, g++-multilib and qemu-user
# (cmake/packages.txt, section [m32]). GoogleTest is compiled from Debian's googletest
# sources in the build (libgtest-dev holds only the host's 64-bit libraries).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# add_test, gtest_discover_tests and custom commands that run a built program (dbtool scrambling
# the shipped database) go through the emulator.
# The checks name the missing package; CMake's own test projects, which read this file too, lack
# those functions and only find the program.
if(COMMAND ostrel_require_program)
  ostrel_require_program(OSTREL_QEMU_I386 NAMES qemu-i386 FOR "The 32-bit build (OSTREL_M32=ON), to run its programs,")
  # The 32-bit C library's headers and start files, without which -m32 compiles nothing.
  ostrel_require_file(OSTREL_M32_LIBC NAMES stubs-32.h HINTS /usr/include/x86_64-linux-gnu/gnu /usr/include/gnu
    FOR "The 32-bit build (OSTREL_M32=ON), to compile with -m32,")
else()
  find_program(OSTREL_QEMU_I386 qemu-i386 REQUIRED)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_QEMU_I386})

# The suites list their tests when ctest runs rather than after every link: a listing under qemu
# costs a second or more per program, and the test programs are relinked often.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Libraries and headers are the host's (multilib); programs like windres are host programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
