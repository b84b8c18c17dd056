# The Debian package: `cpack -G DEB` in the build folder writes
# tarnlook_<version>_<architecture>.deb from what `cmake --install` puts under /usr.
# It depends on the Qt 6 runtime packages of the modules the programs link, at least
# the version built against (they bring the C and C++ runtimes along); nothing of the
# build. The list is written here rather than left to dpkg-shlibdeps, which takes
# seconds per run; the package test checks it against the libraries the packaged
# programs need.
set(TARNLOOK_PACKAGE_DEPENDS)
foreach(module Core Gui Widgets Network PrintSupport)
    string(TOLOWER ${module} module)
    list(APPEND TARNLOOK_PACKAGE_DEPENDS "libqt6${module}6 (>= ${Qt6_VERSION})")
endforeach()
# International names are converted by libidn2, at least the version built against.
list(APPEND TARNLOOK_PACKAGE_DEPENDS "libidn2-0 (>= ${IDN2_VERSION})")
# Registrable domains are read from the Public Suffix List by libpsl, from the
# publicsuffix package's copy of the list.
list(APPEND TARNLOOK_PACKAGE_DEPENDS "libpsl5 (>= ${PSL_VERSION})" "publicsuffix (>= 20230209)")
# Signatures of downloaded data files are checked with OpenSSL 3's libcrypto.
list(APPEND TARNLOOK_PACKAGE_DEPENDS "libssl3 (>= ${OPENSSL_VERSION})")
list(JOIN TARNLOOK_PACKAGE_DEPENDS ", " TARNLOOK_PACKAGE_DEPENDS)
set(TARNLOOK_PACKAGE_BINDIR ${TARNLOOK_PACKAGE_PREFIX}/${CMAKE_INSTALL_BINDIR})
foreach(script postinst prerm)
    configure_file(debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnlook)
set(CPACK_PACKAGE_VENDOR "The Tarnlook developers")
set(CPACK_PACKAGE_CONTACT "The Tarnlook developers <support@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WHOIS client for domain names and IP addresses")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnlook asks WHOIS servers who holds a domain name or an IP address, following
registry referrals to the registrar's server, and checks whole lists of candidate
names for availability. The package holds the desktop program, tarnlook-cli for
scripts, and hivelode, the tool for the registry where both keep their settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${TARNLOOK_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TARNLOOK_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
