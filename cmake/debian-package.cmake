# `cpack -G DEB` in a Linux build tree makes corvalith_VERSION_ARCH.deb from
# the tree that `cmake --install` makes, under /usr. scripts/release.sh runs
# it on the release build; tests/release/check.sh runs lintian on the result.
# SOURCE_DATE_EPOCH gives every time in it, so one commit gives one package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvalith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Corvalith developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "signature plug-in for mail, with a host for the shell")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvalith adds a signature, chosen at random or in turn from a list of
signature files, to every outgoing message: at its end, or at the end of its
first plain-text part. libcorvalith.so is the plug-in; corvalith-host loads
it and adds the signature from a shell, in a mail pipeline, or as the
sendmail of neomutt, mutt or git send-email.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The same modes whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVALITH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends on the libraries the binaries were linked with, GMime through the
# MIME guard's module (cmake/debian-depends.cmake, when cpack runs).
set(CPACK_CORVALITH_BINARIES "${CMAKE_BINARY_DIR}/bin/corvalith-host" "${CMAKE_BINARY_DIR}/bin/libcorvalith.so"
    "${CMAKE_BINARY_DIR}/bin/libcorvalith-mail.so")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/debian-depends.cmake")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
