# Helpers shared by every folder's CMakeLists.txt.

macro(zt_add_if_present dir)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_BINARY_DIR}/${dir})
  endif()
endmacro()

# zt_platform_library(NAME SOURCES... [DEPS ...]): a platform layer. The layers of the folders
# of platform/ are object libraries (NAME_objects, for the folder's own settings) that make up
# one shared library, zt_platform (zt_platform_shared_library()); NAME is what everything else
# links, an interface target standing for it. One shared object instead of one per layer cuts
# the loader's work at every start of the command and of every host. A library in a sub-folder
# (a backend loaded on demand, platform/ui/gtk) stays a shared library of its own.
function(zt_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  if(NOT parent STREQUAL "${PROJECT_SOURCE_DIR}/platform")
    add_library(${name} SHARED ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${ZT_WARNINGS})
    zt_link_public(${name} ${ARG_DEPS})
    zt_versioned_library(${name})
    set_property(GLOBAL APPEND PROPERTY ZT_INSTALLED_LIBRARIES ${name})
    return()
  endif()
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_compile_options(${name}_objects PRIVATE ${ZT_WARNINGS})
  # A lower layer is used through its objects, which the same shared library holds.
  set(deps "")
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep}_objects)
      list(APPEND deps ${dep}_objects)
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  zt_link_public(${name}_objects ${deps})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE zt_platform)
  set_property(GLOBAL APPEND PROPERTY ZT_PLATFORM_OBJECTS ${name}_objects)
  set_property(GLOBAL APPEND PROPERTY ZT_INSTALLED_LIBRARIES ${name})
endfunction()

# zt_platform_shared_library(): the shared library of every platform layer's objects, once all
# platform folders are added.
function(zt_platform_shared_library)
  get_property(objects GLOBAL PROPERTY ZT_PLATFORM_OBJECTS)
  if(NOT objects)
    return()
  endif()
  add_library(zt_platform SHARED)
  foreach(o ${objects})
    target_link_libraries(zt_platform PUBLIC $<BUILD_INTERFACE:${o}>)
  endforeach()
  zt_versioned_library(zt_platform)
  set_property(GLOBAL APPEND PROPERTY ZT_INSTALLED_LIBRARIES zt_platform)
endfunction()

# The installed package finds the external libraries that public headers need itself
# (ztpde-config.cmake); inside the build, imported dependencies stay public as before.
function(zt_link_public name)
  foreach(dep ${ARGN})
    if(dep MATCHES "::")
      target_link_libraries(${name} PUBLIC $<BUILD_INTERFACE:${dep}>)
    else()
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# The project's shared libraries share one folder in the build tree, lib/ beside bin/ as when
# installed: every runpath is one folder, so the loader does not probe a folder per library for
# each library it looks for.
function(zt_versioned_library name)
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                           LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

# zt_framework_module(NAME SOURCES... [DEPS ...]): one object library per framework subsystem;
# src/CMakeLists.txt links all of them into the shared library ztpde.
function(zt_framework_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZT_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  # The folder of src/ the module belongs to, for the layer check (zt_layers.cmake).
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_target_properties(${name} PROPERTIES ZT_LAYER_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY ZT_FRAMEWORK_MODULES ${name})
endfunction()

# zt_test(NAME SOURCES... DEPS ...): one GoogleTest program, its cases registered with ctest.
function(zt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  foreach(src ${ARG_SOURCES})
    if(NOT IS_ABSOLUTE ${src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(WARNING "test ${name} skipped: ${src} is missing")
      return()
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZT_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}"
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# zt_soname(LIBRARY OUT): the soname of a shared library file (what dlopen() takes), from its
# dynamic section; the file's own name when it has none.
function(zt_soname library out)
  file(REAL_PATH "${library}" real)
  get_filename_component(name "${real}" NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \r\n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
