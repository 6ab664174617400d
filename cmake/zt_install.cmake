# Install rules: the libraries, the ztpde command, the public headers, the framework's resources,
# the sample driver tree and bundle, the CMake package and the pkg-config file. Included by the
# top-level CMakeLists.txt once every target exists.
include(CMakePackageConfigHelpers)

set(ZT_INSTALL_CMAKEDIR lib/cmake/ztpde)
set(ZT_INSTALL_DATADIR share/ztpde)

get_property(zt_installed_libraries GLOBAL PROPERTY ZT_INSTALLED_LIBRARIES)
install(TARGETS ${zt_installed_libraries} EXPORT ztpdeTargets
  LIBRARY DESTINATION lib
  INCLUDES DESTINATION include/ztpde)
install(EXPORT ztpdeTargets NAMESPACE ztpde:: FILE ztpde-targets.cmake DESTINATION ${ZT_INSTALL_CMAKEDIR})
if(TARGET ztpde_tool)
  install(TARGETS ztpde_tool RUNTIME DESTINATION bin)
endif()
if(TARGET ztpde_window)
  install(TARGETS ztpde_window LIBRARY DESTINATION lib/ztpde)
endif()

# Every header of each layer folder lands in include/ztpde/<folder>/, so that the includes read
# as they do inside the tree ("cf/string.h", "panel/pane_view.h"). The folders are globbed: a
# new or renamed one is carried without touching this file.
file(GLOB zt_layer_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/* ${PROJECT_SOURCE_DIR}/src/*)
foreach(dir ${zt_layer_dirs})
  if(IS_DIRECTORY ${dir})
    get_filename_component(layer ${dir} NAME)
    file(GLOB_RECURSE zt_layer_headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
    foreach(header ${zt_layer_headers})
      get_filename_component(sub ${header} DIRECTORY)
      install(FILES ${dir}/${header} DESTINATION include/ztpde/${layer}/${sub})
    endforeach()
  endif()
endforeach()

# The framework's resources, which ztpde_add_bundle copies into every bundle.
foreach(dir ${ZT_FRAMEWORK_RESOURCE_DIRS})
  install(DIRECTORY ${dir}/ DESTINATION ${ZT_INSTALL_DATADIR}/Resources)
endforeach()

# The sample driver tree (what ztpde runs on without --root) and the sample bundle.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/driver/Library ${PROJECT_SOURCE_DIR}/driver/etc
  DESTINATION ${ZT_INSTALL_DATADIR}/driver)
if(TARGET Orbita)
  set(zt_orbita_dest ${ZT_INSTALL_DATADIR}/bundles/Orbita.plugin/Contents)
  set_target_properties(Orbita PROPERTIES INSTALL_RPATH "$ORIGIN/../../../../../lib")
  install(TARGETS Orbita LIBRARY DESTINATION ${zt_orbita_dest}/Linux)
  install(DIRECTORY ${ZT_ORBITA_BUNDLE}/Contents/ DESTINATION ${zt_orbita_dest} PATTERN Linux EXCLUDE)
endif()
# The sample panels: the plug-in folder ztpde dialog loads by default.
foreach(panel IN LISTS ZT_SAMPLE_PANELS)
  if(TARGET ${panel})
    set(zt_panel_dest ${ZT_INSTALL_DATADIR}/PlugIns/${panel}.plugin/Contents)
    set_target_properties(${panel} PROPERTIES INSTALL_RPATH "$ORIGIN/../../../../../lib")
    install(TARGETS ${panel} LIBRARY DESTINATION ${zt_panel_dest}/Linux)
    install(DIRECTORY ${ZT_PLUGIN_FOLDER}/${panel}.plugin/Contents/ DESTINATION ${zt_panel_dest} PATTERN Linux EXCLUDE)
  endif()
endforeach()

# The CMake package: ztpde::ztpde and ztpde_add_bundle.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/ztpde-config.cmake ${PROJECT_SOURCE_DIR}/cmake/ztpde-bundle.cmake
  ${PROJECT_SOURCE_DIR}/cmake/ztpde-Info.plist.in DESTINATION ${ZT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ztpde-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ztpde-config-version.cmake DESTINATION ${ZT_INSTALL_CMAKEDIR})

# pkg-config: the framework and the platform libraries it stands on, relative to the .pc file.
set(zt_pc_libs "")
foreach(lib ztpde zt_platform)
  if(TARGET ${lib})
    string(APPEND zt_pc_libs " -l${lib}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/ztpde.pc.in ${PROJECT_BINARY_DIR}/ztpde.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ztpde.pc DESTINATION lib/pkgconfig)
