# What each build option needs beyond the compiler, checked when configuring: a missing program or
# library stops the configure step with the name of the Debian package that brings it (see
# cmake/packages.cmake). The resource compiler and the headers of the .rc files are checked in
# platform/resources.cmake, the clang of the fuzz build before project() in CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)

# The 32-bit build compiles GoogleTest from the sources of the googletest package (CMakeLists.txt).
if(OSTREL_M32)
  ostrel_require_file(OSTREL_GTEST_SOURCES NAMES gtest-all.cc HINTS /usr/src/googletest/googletest/src
    FOR "The 32-bit build (OSTREL_M32=ON), to compile GoogleTest,")
  set(GTest_FOUND TRUE)
else()
  find_package(GTest QUIET)
endif()
if(NOT GTest_FOUND)
  ostrel_missing_package(GTest "The tests need GoogleTest (find_package(GTest) found nothing)." "")
endif()

if(OSTREL_BENCH AND NOT OSTREL_SANITIZE)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    ostrel_missing_package(benchmark "The benchmarks (OSTREL_BENCH=ON) need Google Benchmark (find_package(benchmark) found nothing)."
                    "configure with -DOSTREL_BENCH=OFF to build without them")
  endif()
endif()

if(OSTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz build (OSTREL_FUZZ=ON) is compiled with clang, but this build "
      "folder's compiler is ${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_ID}): configure a new build "
      "folder with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++.")
  endif()
  # libFuzzer's runtime lives in clang's resource folder and comes in a package of its own.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
                  OUTPUT_VARIABLE clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE)
  ostrel_require_file(OSTREL_LIBFUZZER NAMES libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a
    HINTS ${clang_resources}/lib/linux
    FOR "The fuzz build (OSTREL_FUZZ=ON), to link libFuzzer,")
endif()

if(OSTREL_WINE)
  # The Windows programs, built with mingw-w64 for both architectures (setup/mingw.cmake finds
  # them under the same cache names), and their tests under Wine on a private X server.
  set(without "configure with -DOSTREL_WINE=OFF to build without the Windows programs and their tests")
  foreach(arch x86_64 i686)
    ostrel_require_program(OSTREL_MINGW_CXX_${arch} NAMES ${arch}-w64-mingw32-g++
      FOR "Building the Windows programs (OSTREL_WINE=ON)" OR "${without}")
    ostrel_require_program(OSTREL_MINGW_WINDRES_${arch} NAMES ${arch}-w64-mingw32-windres
      FOR "Building the Windows programs (OSTREL_WINE=ON)" OR "${without}")
  endforeach()
  set(tests "Testing the Windows programs under Wine (OSTREL_WINE=ON)")
  ostrel_require_program(OSTREL_WINE_PROGRAM NAMES wine wine64 PATHS /usr/lib/wine
    FOR "${tests}" OR "${without}")
  foreach(tool wineboot wineserver Xvfb xvfb-run xauth)
    string(MAKE_C_IDENTIFIER "OSTREL_TOOL_${tool}" var)
    ostrel_require_program(${var} NAMES ${tool} FOR "${tests}" OR "${without}")
  endforeach()
  # tests/wine looks for the X server under this name.
  set(OSTREL_XVFB ${OSTREL_TOOL_Xvfb})
endif()
