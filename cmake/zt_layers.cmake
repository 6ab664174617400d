# The framework's layers, lowest first. A folder of src/ may include and link only folders of its
# own layer or below it; folders of one entry ("a|b") are peers and do not use each other.
set(ZT_LAYERS
  "base"
  "diag|text"
  "store"
  "ppd"
  "controls"
  "core"
  "secret"
  "constraints|preview"
  "device"
  "devdlg"
  "panel")

# zt_layer_of(FOLDER OUT): the layer index of a folder of src/, -1 for one outside the list.
function(zt_layer_of folder out)
  set(index 0)
  foreach(layer IN LISTS ZT_LAYERS)
    if(folder MATCHES "^(${layer})$")
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# zt_layer_allows(FROM TO OUT): whether folder FROM may use folder TO.
function(zt_layer_allows from to out)
  zt_layer_of(${from} a)
  zt_layer_of(${to} b)
  if(from STREQUAL to OR a LESS 0 OR b LESS 0 OR b LESS a)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# zt_check_layer_links(TARGETS...): fails the configuration when a framework module links a
# module of a higher layer or a peer.
function(zt_check_layer_links)
  foreach(t IN LISTS ARGN)
    get_target_property(from ${t} ZT_LAYER_FOLDER)
    set(deps "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(some ${t} ${property})
      if(some)
        list(APPEND deps ${some})
      endif()
    endforeach()
    if(NOT from OR NOT deps)
      continue()
    endif()
    foreach(d IN LISTS deps)
      if(TARGET ${d})
        get_target_property(to ${d} ZT_LAYER_FOLDER)
        if(to)
          zt_layer_allows(${from} ${to} ok)
          if(NOT ok)
            message(FATAL_ERROR "layer check: ${t} (src/${from}) links ${d} (src/${to}), which is not below it")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
