# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the package's
# Depends, from the libraries that the built binaries link, as
# dpkg-shlibdeps finds them. CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS
# would do the same, and also give the package maintainer scripts that run
# ldconfig for the plug-in's directory, /usr/lib/corvalith, which ldconfig
# never reads: the plug-in is loaded by its path.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(work "${CPACK_PACKAGE_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
# dpkg-shlibdeps wants a source package's control file to work in.
file(WRITE "${work}/debian/control" "Source: corvalith\n\nPackage: corvalith\nArchitecture: any\n")
set(arguments "")
foreach(binary IN LISTS CPACK_CORVALITH_BINARIES)
  list(APPEND arguments "-e${binary}")
endforeach()
execute_process(COMMAND dpkg-shlibdeps -O ${arguments} WORKING_DIRECTORY "${work}" RESULT_VARIABLE status
                OUTPUT_VARIABLE substvars ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps (from dpkg-dev) failed: ${status} ${warnings}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
file(REMOVE_RECURSE "${work}")
