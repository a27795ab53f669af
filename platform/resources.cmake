# Resource build: compiles a standard .rc file with windres into the binary .res format and embeds
# the bytes into a target, registered at start-up under the module's program file name.
#
#   ostrel_add_resources(<target> <file.rc> [MODULE <program file name>] [DEPENDS <files>...])
#
# MODULE is the file name under which FindResourceW and friends find the resources (the last part
# of the path that GetModuleFileNameW reports for the module); it defaults to "<target>.exe".
# Every file in the folder of the .rc (icons, bitmaps, headers) counts as a dependency.
#
# Run as a script (cmake -P) it is the embedding step: reads RES and writes CPP.

if(CMAKE_SCRIPT_MODE_FILE)
  # Embedding step: RES (input .res), CPP (output source), MODULE (program file name).
  file(READ "${RES}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  if(hexlen EQUAL 0)
    message(FATAL_ERROR "empty resource file ${RES}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
  string(MAKE_C_IDENTIFIER "${MODULE}" ident)
  file(WRITE "${CPP}.tmp"
    "// Generated from a .rc file by platform/resources.cmake; do not edit.\n"
    "#include \"device_ui.h\"\n\n"
    "namespace {\n"
    "const BYTE s_abResources_${ident}[] = {\n  ${bytes}\n};\n"
    "const bool s_fRegistered_${ident} =\n"
    "    DeviceRegisterResources(u\"${MODULE}\", s_abResources_${ident}, sizeof s_abResources_${ident});\n"
    "}  // namespace\n")
  file(COPY_FILE "${CPP}.tmp" "${CPP}" ONLY_IF_DIFFERENT)
  file(REMOVE "${CPP}.tmp")
  return()
endif()

set(OSTREL_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE} CACHE INTERNAL "resource embedding script")

# windres and the preprocessor it runs on every .rc file: the mingw-w64 gcc beside it, whose headers
# hold <windows.h>. It is named to windres explicitly, so the build runs the preprocessor checked
# here (left to itself, windres falls back on the host's gcc, which has no Windows headers).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/packages.cmake)
ostrel_require_program(OSTREL_WINDRES
  NAMES x86_64-w64-mingw32-windres i686-w64-mingw32-windres windres
  FOR "The resource build (windres compiles every .rc file of the programs)")
get_filename_component(_ostrel_windres_dir "${OSTREL_WINDRES}" DIRECTORY)
get_filename_component(_ostrel_windres_name "${OSTREL_WINDRES}" NAME)
string(REGEX REPLACE "windres$" "gcc" _ostrel_rc_cpp_name "${_ostrel_windres_name}")
ostrel_require_program(OSTREL_RC_PREPROCESSOR
  NAMES ${_ostrel_rc_cpp_name} HINTS ${_ostrel_windres_dir}
  FOR "windres (${OSTREL_WINDRES}), to preprocess the .rc files,")

function(ostrel_add_resources target rc)
  cmake_parse_arguments(ARG "" "MODULE" "DEPENDS" ${ARGN})
  if(NOT ARG_MODULE)
    set(ARG_MODULE "${target}.exe")
  endif()
  get_filename_component(rc_abs "${rc}" ABSOLUTE)
  # Every header the .rc includes with <...> must be found by windres's preprocessor.
  file(STRINGS "${rc_abs}" rc_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
  foreach(line IN LISTS rc_includes)
    string(REGEX REPLACE "^[^<]*<([^>]+)>.*$" "\\1" header "${line}")
    ostrel_require_rc_header("${header}" "${rc_abs}")
  endforeach()
  get_filename_component(rc_dir "${rc_abs}" DIRECTORY)
  get_filename_component(rc_name "${rc_abs}" NAME_WE)
  file(GLOB rc_folder_files CONFIGURE_DEPENDS "${rc_dir}/*")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_res")
  set(res "${out_dir}/${rc_name}.res")
  set(cpp "${out_dir}/${rc_name}_res.cpp")
  add_custom_command(OUTPUT "${res}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND ${OSTREL_WINDRES} --input-format=rc --output-format=res -c 65001
            --preprocessor=${OSTREL_RC_PREPROCESSOR} --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            -I "${rc_dir}" -i "${rc_abs}" -o "${res}"
    DEPENDS ${rc_folder_files} ${ARG_DEPENDS}
    WORKING_DIRECTORY "${rc_dir}"
    COMMENT "windres ${rc_name}.rc"
    VERBATIM)
  add_custom_command(OUTPUT "${cpp}"
    COMMAND ${CMAKE_COMMAND} -DRES=${res} -DCPP=${cpp} -DMODULE=${ARG_MODULE}
            -P "${OSTREL_RESOURCES_SCRIPT}"
    DEPENDS "${res}" "${OSTREL_RESOURCES_SCRIPT}"
    COMMENT "embedding ${rc_name}.res into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${cpp}")
endfunction()
