# ztpde_add_bundle(NAME SOURCES src... RESOURCES DIR [INFO_PLIST FILE] [DESTINATION DIR])
#
# Builds the dialog-extension bundle NAME.plugin in the current binary folder:
#   NAME.plugin/Contents/Info.plist         INFO_PLIST, or one naming NAME as the executable and
#                                           NAMEPlugIn as the principal class
#   NAME.plugin/Contents/Linux/libNAME.so   the sources, linked against ztpde::ztpde
#   NAME.plugin/Contents/Resources/         the framework's resources, then DIR's (a bundle's
#                                           own file of the same name wins)
# The target is NAME; the bundle's folder is in the target property ZTPDE_BUNDLE_DIR. With
# DESTINATION, cmake --install puts NAME.plugin in that folder of the install prefix, its library
# finding the framework in this package's prefix.
function(ztpde_add_bundle name)
  cmake_parse_arguments(ARG "" "RESOURCES;INFO_PLIST;DESTINATION" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "ztpde_add_bundle(${name}): no SOURCES")
  endif()
  if(NOT ARG_RESOURCES)
    message(FATAL_ERROR "ztpde_add_bundle(${name}): no RESOURCES folder")
  endif()
  get_filename_component(resources ${ARG_RESOURCES} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${resources})
    message(FATAL_ERROR "ztpde_add_bundle(${name}): RESOURCES ${resources} is not a folder")
  endif()
  set(bundle ${CMAKE_CURRENT_BINARY_DIR}/${name}.plugin)
  if(ARG_INFO_PLIST)
    get_filename_component(info ${ARG_INFO_PLIST} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    set(ZTPDE_BUNDLE_NAME ${name})
    set(info ${CMAKE_CURRENT_BINARY_DIR}/${name}.Info.plist)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ztpde-Info.plist.in ${info} @ONLY)
  endif()

  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ztpde::ztpde)
  # Only the class-registration entry is exported; the host loads the bundle by its folder.
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    ZTPDE_BUNDLE_DIR ${bundle})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${info} ${bundle}/Contents/Info.plist
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZTPDE_RESOURCE_DIR} ${bundle}/Contents/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${resources} ${bundle}/Contents/Resources
    VERBATIM)
  if(ARG_DESTINATION)
    set_target_properties(${name} PROPERTIES INSTALL_RPATH ${ZTPDE_PREFIX}/lib)
    install(TARGETS ${name} LIBRARY DESTINATION ${ARG_DESTINATION}/${name}.plugin/Contents/Linux)
    install(DIRECTORY ${bundle}/Contents/ DESTINATION ${ARG_DESTINATION}/${name}.plugin/Contents PATTERN Linux EXCLUDE)
  endif()
endfunction()
