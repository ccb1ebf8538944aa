# What `cmake --install` puts where (GNU directories), the CMake package `localprops` with its
# imported targets, the pkg-config files and the Debian package made by CPack.
#
# Imported targets of find_package(localprops CONFIG):
#   localprops::abi       the host interface header localprops/host_abi.h, nothing to link
#   localprops::module    liblocalprops.so; a host usually dlopens it: $<TARGET_FILE:localprops::module>
#   localprops::platform  libthermoplatform.so with the thermoplatform/ headers (property contexts)
#   localprops::fortran   the Fortran module localprops (localprops.f90, compiled into the target
#                         that links it) and liblocalprops.so, linked: a Fortran host calls the
#                         exports by name
include(CMakePackageConfigHelpers)

set(LOCALPROPS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/localprops)
set(LOCALPROPS_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/localprops/examples)

add_library(localprops_abi INTERFACE)
target_include_directories(localprops_abi INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(localprops INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(localprops_abi PROPERTIES EXPORT_NAME abi)
set(fortran_module include/localprops/localprops.f90)
add_library(localprops_fortran INTERFACE)
target_sources(localprops_fortran INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${fortran_module}>
                                            $<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${CMAKE_INSTALL_INCLUDEDIR}/localprops/localprops.f90>)
target_link_libraries(localprops_fortran INTERFACE localprops)
set_target_properties(localprops_fortran PROPERTIES EXPORT_NAME fortran)
set_target_properties(localprops PROPERTIES EXPORT_NAME module)
set_target_properties(thermoplatform PROPERTIES EXPORT_NAME platform)

install(TARGETS localprops_abi localprops_fortran localprops thermoplatform EXPORT localpropsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/localprops/host_abi.h ${PROJECT_SOURCE_DIR}/${fortran_module}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/localprops)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/thermoplatform DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

# The example host, its cases and its plot script. Installed lpsim finds the platform through a
# RUNPATH relative to its own folder, and the module, the cases and the script by the same paths
# relative to it (host/CMakeLists.txt builds them in).
if(TARGET lpsim)
  file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(lpsim PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  install(TARGETS lpsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/examples/ DESTINATION ${LOCALPROPS_EXAMPLES_DIR}/lpsim
          FILES_MATCHING PATTERN "*.json")
  install(FILES ${PROJECT_SOURCE_DIR}/host/plot.py DESTINATION ${CMAKE_INSTALL_DATADIR}/localprops/lpsim)
endif()

# The minimal C host and the Fortran host, with the project file that builds them against an
# installed tree.
install(FILES ${PROJECT_SOURCE_DIR}/examples/minimal_host.c ${PROJECT_SOURCE_DIR}/examples/fortran_host.f90
              ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt DESTINATION ${LOCALPROPS_EXAMPLES_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/host-guide.md
              ${PROJECT_SOURCE_DIR}/docs/architecture.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT localpropsTargets NAMESPACE localprops:: DESTINATION ${LOCALPROPS_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/localpropsConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/localpropsConfig.cmake INSTALL_DESTINATION ${LOCALPROPS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/localpropsConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/localpropsConfig.cmake ${PROJECT_BINARY_DIR}/localpropsConfigVersion.cmake
        DESTINATION ${LOCALPROPS_CMAKE_DIR})

# pkg-config files, relocatable: the prefix is found from the file's own folder. The run path in
# their Libs is decided when they are installed, by the prefix (package/install_pkg_config.cmake).
file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
set(pc_runpath "@LOCALPROPS_PC_RUNPATH@")
set(pc_files "")
foreach(pc localprops thermoplatform)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  list(APPEND pc_files ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc)
endforeach()
install(CODE "set(LOCALPROPS_PC_FILES \"${pc_files}\")\nset(LOCALPROPS_PC_DIR \"${CMAKE_INSTALL_LIBDIR}/pkgconfig\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/package/install_pkg_config.cmake)

# The Debian package: `cpack -G DEB` in the build folder (tools/package does it for the release build).
set(CPACK_PACKAGE_NAME localprops)
set(CPACK_PACKAGE_VENDOR "localprops")
set(CPACK_PACKAGE_CONTACT "localprops maintainers <localprops@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Local physical-properties module for equation-based dynamic process simulators")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "liblocalprops.so, loaded by a simulator, fits cheap local property models against a rigorous property\n"
       "platform and evaluates them with exact derivatives. With the stand-in platform libthermoplatform.so,\n"
       "the host interface header, a CMake and pkg-config package, the example host lpsim and the host guide.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-matplotlib, pkg-config, cmake")
set(CPACK_STRIP_FILES OFF)
include(CPack)
