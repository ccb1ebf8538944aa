# Run by `cmake --install` (and CPack): writes the pkg-config files into the prefix being
# installed. Their Libs carry a run path to the installed library folder (-Wl,-rpath,${libdir}),
# so that a program linked with them runs without LD_LIBRARY_PATH, except under /usr (the
# Debian package), whose library folder the dynamic loader searches anyway and where a run path
# would be a packaging fault. Set before: LOCALPROPS_PC_FILES (the configured files, holding
# @LOCALPROPS_PC_RUNPATH@) and LOCALPROPS_PC_DIR (the destination relative to the prefix).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/")
  set(runpath "")
else()
  set(runpath " -Wl,-rpath,\${libdir}")
endif()
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${LOCALPROPS_PC_DIR}")
file(MAKE_DIRECTORY "${destination}")
foreach(configured IN LISTS LOCALPROPS_PC_FILES)
  file(READ "${configured}" text)
  string(REPLACE "@LOCALPROPS_PC_RUNPATH@" "${runpath}" text "${text}")
  get_filename_component(name "${configured}" NAME)
  message(STATUS "Installing: ${destination}/${name}")
  file(WRITE "${destination}/${name}" "${text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}/${name}")
endforeach()
