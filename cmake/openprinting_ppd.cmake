# zt_openprinting_ppd(TARGET NAME OUTVAR): extracts the openprinting-ppds PPD NAME (its path in
# the package's archive, e.g. "Canon/cnprc650x1g.ppd") into the build folder before TARGET is
# built, through the package's own driver program. OUTVAR receives the file's path, or "" when
# the package is not installed (the program then skips what needs it).
set(ZT_OPENPRINTING_DRIVER /usr/lib/cups/driver/openprinting-ppds)
function(zt_openprinting_ppd target name outvar)
  get_filename_component(base ${name} NAME)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${base})
  if(NOT EXISTS ${ZT_OPENPRINTING_DRIVER})
    set(${outvar} "" PARENT_SCOPE)
    return()
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${ZT_OPENPRINTING_DRIVER} cat "openprinting-ppds:0/ppd/openprinting/${name}" > ${out}.part
    COMMAND ${CMAKE_COMMAND} -E rename ${out}.part ${out}
    VERBATIM)
  add_custom_target(${target}_${base} DEPENDS ${out})
  add_dependencies(${target} ${target}_${base})
  set(${outvar} ${out} PARENT_SCOPE)
endfunction()
