# find_package(ztpde CONFIG): the target ztpde::ztpde (the framework and the platform libraries
# under it, with their headers under include/ztpde) and ztpde_add_bundle().
include(CMakeFindDependencyMacro)

# Public headers include cups/ppd.h and cairo.h.
find_dependency(Cups)
find_dependency(PkgConfig)
if(NOT TARGET PkgConfig::ZTPDE_CAIRO)
  pkg_check_modules(ZTPDE_CAIRO QUIET IMPORTED_TARGET cairo)
  if(NOT ZTPDE_CAIRO_FOUND)
    set(ztpde_FOUND FALSE)
    set(ztpde_NOT_FOUND_MESSAGE "ztpde needs cairo (pkg-config module cairo)")
    return()
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ztpde-targets.cmake)
set_property(TARGET ztpde::ztpde APPEND PROPERTY INTERFACE_LINK_LIBRARIES Cups::Cups PkgConfig::ZTPDE_CAIRO)

get_filename_component(ZTPDE_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(ZTPDE_RESOURCE_DIR ${ZTPDE_PREFIX}/share/ztpde/Resources)
set(ZTPDE_EXECUTABLE ${ZTPDE_PREFIX}/bin/ztpde)
include(${CMAKE_CURRENT_LIST_DIR}/ztpde-bundle.cmake)
