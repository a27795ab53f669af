# Cross-compiling small Windows programs and DLLs with mingw-w64, beside the native build.
#
# ostrel_find_mingw() sets OSTREL_MINGW_FOUND and, for each architecture in OSTREL_MINGW_ARCHS
# (i686, x86_64), OSTREL_MINGW_CXX_<arch> and OSTREL_MINGW_WINDRES_<arch>.
#
# ostrel_mingw_build(<target> ARCH <arch> OUTPUT <file> SOURCES <src...>
#                    [RC <file.rc>] [RC_INCLUDE <dir>] [DEF <file.def>] [KIND gui|console|dll]
#                    [INCLUDE <dir...>] [LIBS <lib...>] [DEPENDS <file...>])
# builds <file> (a full path) with warnings as errors, statically linked so that it runs under Wine
# without the compiler's runtime DLLs, and adds the custom target <target> (part of ALL).

function(ostrel_find_mingw)
  set(found TRUE)
  set(archs "")
  foreach(arch i686 x86_64)
    find_program(OSTREL_MINGW_CXX_${arch} ${arch}-w64-mingw32-g++)
    find_program(OSTREL_MINGW_WINDRES_${arch} ${arch}-w64-mingw32-windres)
    if(OSTREL_MINGW_CXX_${arch} AND OSTREL_MINGW_WINDRES_${arch})
      list(APPEND archs ${arch})
    else()
      set(found FALSE)
    endif()
  endforeach()
  set(OSTREL_MINGW_FOUND ${found} PARENT_SCOPE)
  set(OSTREL_MINGW_ARCHS ${archs} PARENT_SCOPE)
endfunction()

function(ostrel_mingw_build target)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "ARCH;OUTPUT;RC;RC_INCLUDE;DEF;KIND"
                        "SOURCES;INCLUDE;LIBS;DEPENDS")
  set(cxx ${OSTREL_MINGW_CXX_${A_ARCH}})
  set(windres ${OSTREL_MINGW_WINDRES_${A_ARCH}})
  get_filename_component(outdir ${A_OUTPUT} DIRECTORY)
  set(objs "")
  set(deps ${A_SOURCES} ${A_DEPENDS})
  if(A_RC)
    set(resobj ${outdir}/${target}_res.o)
    set(rcflags "")
    if(A_RC_INCLUDE)
      set(rcflags -I${A_RC_INCLUDE})
    endif()
    file(GLOB rcdeps CONFIGURE_DEPENDS ${A_RC_INCLUDE}/*.rc ${A_RC_INCLUDE}/*/*.h
         ${A_RC_INCLUDE}/*/*.ico ${A_RC_INCLUDE}/*/*.bmp)
    add_custom_command(OUTPUT ${resobj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND ${windres} ${rcflags} ${A_RC} -o ${resobj}
      DEPENDS ${A_RC} ${rcdeps}
      COMMENT "windres (${A_ARCH}) ${A_RC}" VERBATIM)
    list(APPEND objs ${resobj})
    list(APPEND deps ${resobj})
  endif()
  set(flags -std=c++17 -O2 -s -Wall -Wextra -Werror -Wmissing-declarations -static -static-libgcc -static-libstdc++)
  foreach(dir ${A_INCLUDE})
    list(APPEND flags -I${dir})
  endforeach()
  if(A_KIND STREQUAL "dll")
    list(APPEND flags -shared)
  elseif(A_KIND STREQUAL "console")
    list(APPEND flags -mconsole)
  else()
    list(APPEND flags -mwindows)
  endif()
  set(def "")
  if(A_DEF)
    set(def ${A_DEF})
    list(APPEND deps ${A_DEF})
  endif()
  set(libs "")
  foreach(lib ${A_LIBS})
    list(APPEND libs -l${lib})
  endforeach()
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${cxx} ${flags} -o ${A_OUTPUT} ${A_SOURCES} ${def} ${objs} ${libs}
    DEPENDS ${deps}
    COMMENT "mingw (${A_ARCH}) ${A_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${A_OUTPUT})
endfunction()
