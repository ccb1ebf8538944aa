# What the two shared libraries (liblocalprops.so and libthermoplatform.so) have in common: the
# project's version as VERSION and its major number as SONAME version, a linker version script
# that decides what is exported (made from an export list by version_script.cmake), and an
# installed RUNPATH of $ORIGIN, so that the installed module finds the platform beside it and no
# build folder is ever searched.
include(${CMAKE_CURRENT_LIST_DIR}/version_script.cmake)

function(localprops_shared_library_properties target version_script)
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                             LINK_DEPENDS ${version_script} INSTALL_RPATH "$ORIGIN")
endfunction()
