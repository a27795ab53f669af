# Checks of the configure step for the programs and headers the build uses. When one is missing,
# configuring stops with a sentence that names it and the Debian package that brings it, looked up
# in cmake/packages.txt (the list scripts/demo and scripts/test install from).
#
#   ostrel_require_program(<var> NAMES <name>... FOR <what needs it> [OR <how to do without>]
#                          [HINTS <dir>...] [PATHS <dir>...])
#     find_program(<var> ...) into the cache; stops when nothing is found.
#   ostrel_require_file(<var> NAMES <name>... FOR <what needs it> [OR ...] [HINTS <dir>...])
#     find_file(<var> ...) likewise, for a library or data file found by name.
#   ostrel_require_rc_header(<header> <rc file>)
#     the preprocessor windres runs (OSTREL_RC_PREPROCESSOR) finds <header>, which <rc file>
#     includes; its path is kept in the cache as OSTREL_RC_HEADER_<header>.
#   ostrel_package_of(<name> <package var> <section var>)
#     the package (and its section) whose line in cmake/packages.txt names <name>.
#   ostrel_missing_package(<name> <sentence> [<how to do without>])
#     stops configuring with <sentence>, which says what is missing, and one naming the package
#     that brings <name>; for checks of other kinds (find_package, compiler identity).
#
# Every result is a FILEPATH cache entry, so the packages.guard test finds it in the cache.
include_guard(GLOBAL)

set(OSTREL_PACKAGE_FILE ${CMAKE_CURRENT_LIST_DIR}/packages.txt)

function(ostrel_package_of name out_package out_section)
  file(READ ${OSTREL_PACKAGE_FILE} text)
  # One list element per line; brackets would group list elements, so they become braces.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "{" text "${text}")
  string(REPLACE "]" "}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(section "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^{([^}]*)}(.*)$")
      string(STRIP "${CMAKE_MATCH_2}" condition)
      set(section "[${CMAKE_MATCH_1}]")
      if(NOT condition STREQUAL "")
        string(APPEND section " ${condition}")
      endif()
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words package)
    if(name IN_LIST words)
      set(${out_package} ${package} PARENT_SCOPE)
      set(${out_section} "${section}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_package} "" PARENT_SCOPE)
  set(${out_section} "" PARENT_SCOPE)
endfunction()

function(ostrel_missing_package name sentence)
  set(without "${ARGV2}")
  ostrel_package_of(${name} package section)
  if(package)
    set(where "It comes with the Debian package ${package} (cmake/packages.txt, section ${section}): "
              "scripts/demo and scripts/test install it, or run: apt-get install ${package}")
  else()
    set(where "No package in cmake/packages.txt brings it: add the Debian package that does "
              "(apt-file search ${name} names it) to the section of the build that needs it")
  endif()
  set(otherwise "")
  if(without)
    set(otherwise " Or ${without}.")
  endif()
  string(JOIN "" where ${where})
  message(FATAL_ERROR "${sentence} ${where}.${otherwise}")
endfunction()

# _ostrel_check_found(<var> <names> <what needs it> <how to do without>): stops unless <var> holds
# an existing file. A cached path is not searched again by find_program, so one that no longer
# exists (its package was removed, or it was set by hand) counts as missing.
function(_ostrel_check_found var names what without)
  list(GET names 0 name)
  if(NOT ${var})
    ostrel_missing_package(${name} "${what} needs ${name}, which is not installed." "${without}")
  elseif(NOT EXISTS "${${var}}")
    ostrel_missing_package(${name}
      "${what} needs ${name}, which is not installed (the cache entry ${var} names ${${var}}, which does not exist)."
      "${without}")
  endif()
endfunction()

function(ostrel_require_program var)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "FOR;OR" "NAMES;HINTS;PATHS")
  find_program(${var} NAMES ${A_NAMES} HINTS ${A_HINTS} PATHS ${A_PATHS})
  _ostrel_check_found(${var} "${A_NAMES}" "${A_FOR}" "${A_OR}")
endfunction()

function(ostrel_require_file var)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "FOR;OR" "NAMES;HINTS")
  find_file(${var} NAMES ${A_NAMES} HINTS ${A_HINTS} NO_CMAKE_FIND_ROOT_PATH)
  _ostrel_check_found(${var} "${A_NAMES}" "${A_FOR}" "${A_OR}")
endfunction()

function(ostrel_require_rc_header header rc)
  string(MAKE_C_IDENTIFIER "${header}" id)
  set(var OSTREL_RC_HEADER_${header})
  # Checked once per preprocessor: a cached path that still exists stands.
  if(${var} AND EXISTS "${${var}}" AND "${OSTREL_RC_HEADER_${id}_CPP}" STREQUAL "${OSTREL_RC_PREPROCESSOR}")
    return()
  endif()
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/ostrel_rc_probe/${id}.rc)
  file(WRITE ${probe} "#include <${header}>\n")
  # The way windres runs it (see platform/resources.cmake), with -M: the output names every file
  # read, the header among them.
  execute_process(COMMAND ${OSTREL_RC_PREPROCESSOR} -E -M -xc -DRC_INVOKED ${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE deps ERROR_VARIABLE errors)
  set(path "")
  if(result EQUAL 0)
    string(REGEX REPLACE "[ \t\r\n\\\\]+" ";" deps "${deps}")
    foreach(dep IN LISTS deps)
      if(dep MATCHES "/${header}$")
        set(path ${dep})
        break()
      endif()
    endforeach()
  endif()
  if(NOT path)
    file(RELATIVE_PATH rc_rel ${PROJECT_SOURCE_DIR} ${rc})
    ostrel_missing_package(${header}
      "${rc_rel} includes <${header}>, which windres's preprocessor (${OSTREL_RC_PREPROCESSOR}) does not find."
      "")
  endif()
  set(${var} ${path} CACHE FILEPATH "<${header}> as windres's preprocessor finds it" FORCE)
  set(OSTREL_RC_HEADER_${id}_CPP "${OSTREL_RC_PREPROCESSOR}" CACHE INTERNAL "")
endfunction()
